#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace settings {

class ConversionError : public std::invalid_argument {
  public:
    explicit ConversionError(std::string_view text);
};

// Text to a 32-bit signed integer: blanks (spaces only) first, an optional "+" or "-", then
// decimal digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X") with hexadecimal digits,
// and nothing after. Decimal numbers must fit the 32-bit range; hexadecimal ones have at most
// eight significant digits and are read as a 32-bit pattern. Throws ConversionError.
std::int32_t StrToInt(std::string_view text);

// The same rule without the exception.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

}  // namespace settings
