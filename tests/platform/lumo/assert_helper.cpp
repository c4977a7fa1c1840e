// Fails one soft assertion and ends with 4 when its recovery action ran. With the argument
// "fatal" it makes assertions fatal first; LUMO_FATAL_ASSERTS=1 in the environment does too.
#include <lumo/DAssert.h>

#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "fatal") == 0)
        lumo::DAssert::setFatal(true);
    LUMO_ASSERT(argc > 2, return 4);
    return 0;
}
