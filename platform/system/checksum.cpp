/*
 * Folds a byte string into one number and spells that out as text of fixed width.
 */
#include "platform/system/checksum.h"

#include <cstdint>

namespace platform {

std::string ChecksumText(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper bits too.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(kChecksumDigits, '0');
    for (std::size_t i = kChecksumDigits; i-- > 0; hash >>= 4) {
        text[i] = kDigits[hash & 0xf];
    }
    return text;
}

}  // namespace platform
