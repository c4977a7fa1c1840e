// Linked into every test program: a failed soft assertion stops the test instead of being
// logged and recovered from.
#include <lumo/DAssert.h>

namespace {

const bool s_fatalAssertions = [] {
    lumo::DAssert::setFatal(true);
    return true;
}();

} // namespace
