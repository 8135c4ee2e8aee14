/*
 * Turns text into 32-bit integers. TryStrToInt strips leading spaces and a sign, looks for a
 * hexadecimal prefix and gives the remaining digits to ParseHex or ParseDecimal, which return an
 * unsigned value or nothing. The sign is applied last, and StrToInt throws where TryStrToInt
 * returns nothing.
 */
#include "settings/integer_conversion.h"

namespace settings {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        int digit = HexValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + std::uint64_t(digit);
        // Checked at each digit, so the 64-bit value cannot overflow however long the text is.
        // Leading zeros do not count towards the limit.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return std::uint32_t(value);
}

// The magnitude of a decimal number, at most 2^31.
std::optional<std::uint32_t> ParseDecimal(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + std::uint64_t(c - '0');
        // The limit is one above the largest positive value because "-2147483648" needs it;
        // TryStrToInt refuses it without the minus.
        if (value > 0x80000000u) {
            return std::nullopt;
        }
    }
    return std::uint32_t(value);
}

// Appended piece by piece: GCC 12 at -O2 and above warns of an overlapping copy in
// `"'" + std::string(text)` (-Wrestrict, a known false positive of libstdc++'s operator+).
std::string NotAnIntegerMessage(std::string_view text) {
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return message;
}

}  // namespace

ConversionError::ConversionError(std::string_view text)
    : std::invalid_argument(NotAnIntegerMessage(text)) {}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // "$", "x" or "0x" (any case) starts hexadecimal digits.
    std::size_t hex_prefix = 0;
    if (!rest.empty() && (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X')) {
        hex_prefix = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hex_prefix = 2;
    }
    if (hex_prefix != 0) {
        // A prefix with no digits after it, such as "$", fails here because ParseHex refuses empty
        // text.
        auto pattern = ParseHex(rest.substr(hex_prefix));
        if (!pattern) {
            return std::nullopt;
        }
        // The pattern may set the sign bit: "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        // Negating as unsigned wraps instead of overflowing.
        return std::int32_t(negative ? 0u - *pattern : *pattern);
    }
    auto magnitude = ParseDecimal(rest);
    if (!magnitude || (!negative && *magnitude > 0x7FFFFFFFu)) {
        return std::nullopt;
    }
    // For "-2147483648", 0u - 0x80000000 is 0x80000000 again, which converts to the smallest
    // value.
    return std::int32_t(negative ? 0u - *magnitude : *magnitude);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text)) {
        return *value;
    }
    throw ConversionError(text);
}

}  // namespace settings
