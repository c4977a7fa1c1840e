#include "DAssert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumo {

namespace {

bool fatalFromEnvironment()
{
    const char *value = std::getenv("LUMO_FATAL_ASSERTS");
    return value && std::strcmp(value, "1") == 0;
}

std::atomic<bool> &fatalFlag()
{
    static std::atomic<bool> fatal {fatalFromEnvironment()};
    return fatal;
}

} // namespace

void DAssert::failed(const char *condition, const char *file, int line, const char *prettyFunction)
{
    const std::string function = DPrintLog::shortFunctionName(prettyFunction);
    DPrintLog *log = DPrintLog::instance();
    log->Log(file, line, function.c_str(), "", 6, "Assertion failed: %s", condition);
    if (!isFatal())
        return;
    log->Flush();
    std::fprintf(stderr, "Assertion failed: %s in %s (%s:%d)\n", condition, function.c_str(), file,
                 line);
    std::fflush(stderr);
    std::abort();
}

void DAssert::setFatal(bool fatal)
{
    fatalFlag().store(fatal);
}

bool DAssert::isFatal()
{
    return fatalFlag().load();
}

} // namespace lumo
