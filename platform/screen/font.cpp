/*
 * Turns a family name, weight and pixel height into an open SDL_ttf font, then measures text with
 * it and draws text as alpha masks. Open starts the libraries, takes candidate names from
 * FamiliesToTry, has Match find a file for each through fontconfig, and checks the opened font
 * with Covers before it settles. The constructor is private and Open calls it only with a loaded
 * handle, so the measuring and drawing methods use the handle without testing it.
 */
#include "platform/screen/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <strings.h>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

// Owns the TTF_Font. The pointer stays null when opening fails, so the destructor tests it before
// closing.
struct Font::Handle {
    TTF_Font* font = nullptr;
    ~Handle() {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
};

namespace {

struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;
};

// If the start throws, call_once leaves the flag unset, so the next Open tries again.
void InitialiseLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        FcInit();
        if (TTF_Init() != 0) {
            throw std::runtime_error(std::string("Cannot start the font engine: ") +
                                     TTF_GetError());
        }
    });
}

std::vector<std::string> FamiliesToTry(const std::string& family) {
    if (strcasecmp(family.c_str(), "Comic Sans MS") == 0) {
        return {family, "Comic Neue"};
    }
    if (strcasecmp(family.c_str(), "MS Sans Serif") == 0) {
        return {family, "DejaVu Sans", "Liberation Sans"};
    }
    return {family};
}

// The best face for the pattern; with require_family, only a face of that very family.
std::optional<FaceFile> Match(const char* family, bool bold, const std::u32string_view* cover,
                              bool require_family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcCharSet* charset = nullptr;
    if (cover != nullptr) {
        charset = FcCharSetCreate();
        for (char32_t code : *cover) {
            FcCharSetAddChar(charset, code);
        }
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    }
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<FaceFile> face;
    if (match != nullptr) {
        FcChar8* path = nullptr;
        FcChar8* found_family = nullptr;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetString(match, FC_FILE, 0, &path);
        FcPatternGetString(match, FC_FAMILY, 0, &found_family);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        // FcFontMatch returns its nearest face even when the family is not installed, so the name
        // it found is compared with the one asked for.
        bool family_ok =
            !require_family || (found_family != nullptr &&
                                strcasecmp(reinterpret_cast<char*>(found_family), family) == 0);
        if (path != nullptr && family_ok) {
            // The path belongs to the match, so it is copied into the FaceFile before the match is
            // destroyed. Demibold and heavier count as bold.
            face = FaceFile{reinterpret_cast<char*>(path), index, weight >= FC_WEIGHT_DEMIBOLD};
        }
        FcPatternDestroy(match);
    }
    if (charset != nullptr) {
        FcCharSetDestroy(charset);
    }
    FcPatternDestroy(pattern);
    return face;
}

// Drops control characters, which need no glyph: "A\nB" becomes "AB". Covers skips the same ones.
std::u32string Printable(std::u32string_view codes) {
    std::u32string result;
    for (char32_t code : codes) {
        if (code >= 0x20 && code != 0x7F) {
            result.push_back(code);
        }
    }
    return result;
}

}  // namespace

Font::Font(std::unique_ptr<Handle> handle, std::string file)
    : handle_(std::move(handle)), file_(std::move(file)) {}

Font::~Font() = default;

std::shared_ptr<const Font> Font::Open(const FontRequest& request, std::u32string_view needed) {
    InitialiseLibraries();
    const std::u32string printable = Printable(needed);
    // A height of zero or less becomes 1.
    const int size = request.pixel_height > 0 ? request.pixel_height : 1;
    auto open = [&](const FaceFile& face) -> std::shared_ptr<const Font> {
        auto handle = std::make_unique<Handle>();
        // At SDL_ttf's 72 dots per inch a point is a pixel: the em is `size` pixels high.
        handle->font = TTF_OpenFontIndex(face.path.c_str(), size, face.index);
        if (handle->font == nullptr) {
            return nullptr;
        }
        // Bold is synthesised only on a face that is not bold already; otherwise the strokes would
        // be thickened twice.
        if (request.bold && !face.bold) {
            TTF_SetFontStyle(handle->font, TTF_STYLE_BOLD);
        }
        return std::shared_ptr<const Font>(new Font(std::move(handle), face.path));
    };

    std::shared_ptr<const Font> first;
    for (const std::string& family : FamiliesToTry(request.family)) {
        if (auto face = Match(family.c_str(), request.bold, nullptr, true)) {
            if (auto font = open(*face)) {
                if (font->Covers(printable)) {
                    return font;
                }
                // Remembers the earliest family that opened but lacks some character, for use if
                // nothing later covers the text.
                first = first ? first : font;
            }
        }
    }
    // "sans-serif" is a generic alias, so the family check is off here. With nothing printable
    // needed, no character set narrows the match.
    std::u32string_view cover(printable);
    if (auto face =
            Match("sans-serif", request.bold, printable.empty() ? nullptr : &cover, false)) {
        if (auto font = open(*face)) {
            // With no earlier font this one is taken even if it lacks characters; otherwise it
            // must cover them all to replace the requested family.
            if (!first || font->Covers(printable)) {
                return font;
            }
        }
    }
    if (!first) {
        throw std::runtime_error("No font found for \"" + request.family + "\"");
    }
    return first;
}

int Font::LineHeight() const {
    return TTF_FontHeight(handle_->font);
}

int Font::Ascent() const {
    return TTF_FontAscent(handle_->font);
}

int Font::TextWidth(std::string_view utf8) const {
    if (utf8.empty()) {
        return 0;
    }
    int width = 0;
    int height = 0;
    // A string_view need not end in a zero byte, which SDL_ttf's C strings require, hence the
    // copy.
    std::string text(utf8);
    TTF_SizeUTF8(handle_->font, text.c_str(), &width, &height);
    return width;
}

int Font::Advance(char32_t code) const {
    auto known = advances_.find(code);
    if (known != advances_.end()) {
        return known->second;
    }
    int advance = 0;
    if (TTF_GlyphMetrics32(handle_->font, code, nullptr, nullptr, nullptr, nullptr, &advance) !=
        0) {
        // A failed lookup counts as zero width and is cached too.
        advance = 0;
    }
    advances_.emplace(code, advance);
    return advance;
}

int Font::AverageCharWidth() const {
    return TextWidth("x");
}

bool Font::Covers(std::u32string_view codes) const {
    for (char32_t code : codes) {
        if (code >= 0x20 && code != 0x7F && !TTF_GlyphIsProvided32(handle_->font, code)) {
            return false;
        }
    }
    return true;
}

pixels::AlphaMask Font::Render(std::string_view utf8) const {
    pixels::AlphaMask mask;
    if (utf8.empty()) {
        return mask;
    }
    std::string text(utf8);
    // Drawn in white, though only alpha is kept: blended rendering puts each pixel's coverage
    // there.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(handle_->font, text.c_str(), {255, 255, 255, 255});
    if (surface == nullptr) {
        return mask;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (argb == nullptr) {
        return mask;
    }
    mask.width = argb->w;
    mask.height = argb->h;
    mask.alpha.resize(std::size_t(mask.width) * mask.height);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, which may exceed width * 4, while the mask is packed: at
        // width 10, pixel (3, 2) goes to index 23.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            // ARGB8888 keeps alpha in the top byte: 0x80FFFFFF gives 128.
            mask.alpha[std::size_t(y) * mask.width + x] = std::uint8_t(row[x] >> 24);
        }
    }
    SDL_FreeSurface(argb);
    return mask;
}

}  // namespace platform
