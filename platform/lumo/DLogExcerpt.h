#pragma once

#include "lumo_global.h"

#include <cstddef>
#include <string>

namespace lumo {

// How much of a received text one log record shows: a page or a service must not be able to
// grow the log with what it sends.
constexpr std::size_t kLogExcerptSize = 2048;

// The start of a UTF-8 text for a log record: at most maxBytes, cut before a character that
// would not fit, and, when cut, followed by the text's full size. Any thread.
LUMO_EXPORT std::string DLogExcerpt(const char *text, std::size_t size,
                                    std::size_t maxBytes = kLogExcerptSize);

} // namespace lumo
