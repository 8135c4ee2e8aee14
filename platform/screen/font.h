#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pixels/bitmap.h"

namespace platform {

struct FontRequest {
    std::string family;
    bool bold = false;
    int pixel_height = 11;  // the character (em) height in pixels
    bool operator==(const FontRequest&) const = default;
};

// A scalable font found through fontconfig and drawn with FreeType (SDL_ttf).
class Font {
  public:
    // Finds the face for the family: "Comic Sans MS" falls back to Comic Neue and "MS Sans
    // Serif" to a common sans family; where that face lacks a character of `needed`, the best
    // match that covers them is taken instead, so no letter is ever drawn as a box. Never
    // fails for a missing family; throws std::runtime_error only when no font at all is found.
    static std::shared_ptr<const Font> Open(const FontRequest& request,
                                            std::u32string_view needed = {});

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& file() const { return file_; }
    int LineHeight() const;
    int Ascent() const;
    // Width of the text's advance in pixels (UTF-8).
    int TextWidth(std::string_view utf8) const;
    // The advance of one character in pixels (cached): summed over a text it estimates the
    // text's width quickly, without shaping or kerning.
    int Advance(char32_t code) const;
    // The average character width, used for tab stops.
    int AverageCharWidth() const;
    bool Covers(std::u32string_view codes) const;
    // The text's coverage, LineHeight() pixels high.
    pixels::AlphaMask Render(std::string_view utf8) const;

  private:
    struct Handle;
    Font(std::unique_ptr<Handle> handle, std::string file);

    std::unique_ptr<Handle> handle_;
    std::string file_;
    mutable std::unordered_map<char32_t, int> advances_;
};

}  // namespace platform
