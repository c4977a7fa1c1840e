#include "DProbe.h"

namespace lumo {

std::atomic<DProbe::Func> DProbe::s_func {nullptr};

} // namespace lumo
