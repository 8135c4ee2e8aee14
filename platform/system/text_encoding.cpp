/*
 * Brings text of uncertain encoding to UTF-8: valid UTF-8 passes unchanged, and anything else is
 * converted as a whole from Windows-1251. The validity check and the decoder step through the
 * bytes with the same sequence parser, so they agree on what is malformed. The two converting
 * functions part ways where the conversion fails: one still returns something to show, the other
 * returns none.
 */
#include "platform/system/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace platform {
namespace {

// Length of the UTF-8 sequence starting at bytes[i] and its code point, or 0 when malformed.
std::size_t SequenceAt(std::string_view bytes, std::size_t i, char32_t& code) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; this also keeps the loop below
    // within the bytes.
    if (i + length > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x400 | 0x16 =
        // 0x416.
        code = (code << 6) | (next & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 would decode to 0, which belongs in one byte.
    // Surrogates are no characters of their own in UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code;
        std::size_t length = SequenceAt(bytes, i, code);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

namespace {

// Windows-1251 bytes as UTF-8. A byte the code page leaves undefined (0x98) becomes
// `undefined`, or ends the conversion with none when `undefined` is null.
std::optional<std::string> FromWindows1251(std::string_view bytes, const char* undefined) {
    iconv_t converter = ::iconv_open("UTF-8", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string result;
    // A copy, because iconv takes a pointer to non-const input.
    std::string input(bytes);
    char* in = input.data();
    std::size_t in_left = input.size();
    char buffer[4096];
    while (in_left > 0) {
        char* out = buffer;
        std::size_t out_left = sizeof buffer;
        std::size_t status = ::iconv(converter, &in, &in_left, &out, &out_left);
        result.append(buffer, sizeof buffer - out_left);
        // E2BIG only means that the buffer is full: iconv has moved `in` past what it converted,
        // and the next round goes on from there with an empty buffer.
        if (status == std::size_t(-1) && errno != E2BIG) {
            if (undefined == nullptr) {
                ::iconv_close(converter);
                return std::nullopt;
            }
            result.append(undefined);
            // Steps over the one refused byte; without this the loop would meet it again for ever.
            ++in;
            --in_left;
        }
    }
    ::iconv_close(converter);
    return result;
}

}  // namespace

std::string DisplayUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    // 0x98 has no character in Windows-1251: a replacement shows where it was.
    return FromWindows1251(bytes, "\xEF\xBF\xBD").value_or(std::string(bytes));
}

std::optional<std::string> StrictUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return FromWindows1251(bytes, nullptr);
}

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string codes;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t code;
        std::size_t length = SequenceAt(utf8, i, code);
        if (length == 0) {
            // Drops a single byte and tries again at the next, so valid text after a malformed
            // byte is kept: 41 FF 42 gives two codes.
            ++i;
            continue;
        }
        codes.push_back(code);
        i += length;
    }
    return codes;
}

}  // namespace platform
