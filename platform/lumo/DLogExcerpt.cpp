#include "DLogExcerpt.h"

namespace lumo {

std::string DLogExcerpt(const char *text, std::size_t size, std::size_t maxBytes)
{
    if (!text)
        return std::string();
    if (size <= maxBytes)
        return std::string(text, size);
    // Back to the first byte of the character that would be cut.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
        --cut;
    return std::string(text, cut) + "... (" + std::to_string(size) + " bytes)";
}

} // namespace lumo
