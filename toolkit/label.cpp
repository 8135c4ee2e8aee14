#include "toolkit/label.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "platform/text_encoding.h"

namespace toolkit {

int PointsToPixels(int points) {
    return int(std::lround(double(points) * kPixelsPerInch / 72.0));
}

struct Label::Segment {
    int x = 0;
    std::string text;  // UTF-8
    int width = 0;
    std::optional<platform::AlphaMask> mask;  // rendered when first in view
};

// A line of the caption: where it lies in the caption, how wide it is, and, once it has been in
// view, its pieces laid out for drawing. Lines out of view keep only the first two, so a board
// of half a million lines costs a few bytes a line.
struct Label::Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
    bool laid_out = false;
    std::vector<Segment> segments;
    struct Underline {
        int x, width;
    };
    std::vector<Underline> underlines;
};

// A line as it is drawn: UTF-8 without prefix characters and control characters, and the byte
// ranges of the characters that the prefixes underline.
struct Label::Prepared {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> underlined;
};

namespace {

std::size_t Utf8Length(const std::string& text, std::size_t at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(length, text.size() - at);
}

// Control characters have no glyph; they are left out rather than drawn as boxes.
std::string WithoutControls(std::string text) {
    std::erase_if(text, [](char c) { return (unsigned char)c < 0x20 && c != '\t'; });
    return text;
}

// The caption's lines as byte ranges: CR LF, a lone CR and a lone LF each end a line; a final
// line break adds no line; an empty caption is one empty line.
std::vector<std::pair<std::size_t, std::size_t>> LineRanges(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        ranges.emplace_back(start, i);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size() || ranges.empty()) {
        ranges.emplace_back(start, text.size());
    }
    return ranges;
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

void Label::SetCaption(std::string caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = std::move(caption);
    Relayout();
}

void Label::SetFontFamily(std::string family) {
    if (family != spec_.family) {
        spec_.family = std::move(family);
        primary_ = fallback_ = nullptr;
        Relayout();
    }
}

void Label::SetFontBold(bool bold) {
    if (bold != spec_.bold) {
        spec_.bold = bold;
        primary_ = fallback_ = nullptr;
        Relayout();
    }
}

void Label::SetFontHeight(int pixels) {
    if (pixels != spec_.pixel_height) {
        spec_.pixel_height = pixels;
        primary_ = fallback_ = nullptr;
        Relayout();
    }
}

void Label::SetFontColor(Color color) {
    if (color != color_) {
        color_ = color;
        Invalidate();
    }
}

void Label::SetAlignment(Alignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        Invalidate();
    }
}

int Label::LineHeight() const {
    return font_ ? font_->LineHeight() : 0;
}

std::shared_ptr<const platform::Font> Label::FontFor(std::u32string_view needed) {
    if (!primary_) {
        primary_ = platform::Font::Open(spec_);
    }
    if (primary_->Covers(needed)) {
        return primary_;
    }
    if (!fallback_ || !fallback_->Covers(needed)) {
        fallback_ = platform::Font::Open(spec_, needed);
    }
    return fallback_;
}

Label::Prepared Label::Prepare(const Line& line) const {
    std::string shown = WithoutControls(platform::DisplayUtf8(
        std::string_view(caption_).substr(line.begin, line.end - line.begin)));
    Prepared result;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '&') {
            result.text.push_back(shown[i]);
            continue;
        }
        if (i + 1 >= shown.size()) {
            break;
        }
        if (shown[i + 1] == '&') {
            result.text.push_back('&');
            ++i;
            continue;
        }
        std::size_t length = Utf8Length(shown, i + 1);
        result.underlined.emplace_back(result.text.size(), length);
        result.text.append(shown, i + 1, length);
        i += length;
    }
    return result;
}

void Label::LayOut(Line& line) const {
    if (line.laid_out) {
        return;
    }
    line.laid_out = true;
    const Prepared prepared = Prepare(line);
    const std::string& text = prepared.text;
    const int tab_width = 8 * std::max(1, font_->AverageCharWidth());
    // Long runs are cut into pieces so that only what is in view is ever rendered.
    constexpr std::size_t kPieceBytes = 128;
    int x = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t') {
            continue;
        }
        for (std::size_t piece = start; piece < i;) {
            std::size_t stop = std::min(i, piece + kPieceBytes);
            while (stop < i && (static_cast<unsigned char>(text[stop]) & 0xC0) == 0x80) {
                ++stop;
            }
            Segment segment{x, text.substr(piece, stop - piece), 0, std::nullopt};
            for (auto [at, length] : prepared.underlined) {
                if (at >= piece && at < stop) {
                    int left = x + font_->TextWidth(text.substr(piece, at - piece));
                    line.underlines.push_back({left, font_->TextWidth(text.substr(at, length))});
                }
            }
            segment.width = font_->TextWidth(segment.text);
            x += segment.width;
            line.segments.push_back(std::move(segment));
            piece = stop;
        }
        if (i < text.size()) {
            x = (x / tab_width + 1) * tab_width;
        }
        start = i + 1;
    }
    line.width = x;
}

void Label::Relayout() {
    lines_.clear();
    for (auto [begin, end] : LineRanges(caption_)) {
        lines_.emplace_back();
        lines_.back().begin = begin;
        lines_.back().end = end;
    }
    // The font must have every letter of the text.
    std::unordered_set<char32_t> letters;
    for (const Line& line : lines_) {
        for (char32_t code : platform::DecodeUtf8(Prepare(line).text)) {
            letters.insert(code);
        }
    }
    font_ = FontFor(std::u32string(letters.begin(), letters.end()));

    // Shaping every line of a huge board would take seconds. The lines in view are measured
    // exactly; the others, which are never drawn, only from their glyph advances: their
    // widths matter only in case one of them is the widest, and then to a pixel or two.
    const int max_height = GetConstraints().MaxHeight;
    const std::size_t in_view = max_height > 0
                                    ? std::size_t(max_height / std::max(1, font_->LineHeight()) + 1)
                                    : lines_.size();
    const int tab_width = 8 * std::max(1, font_->AverageCharWidth());
    int widest = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (i < in_view) {
            LayOut(line);  // drawn soon: keep its pieces
        } else {
            int x = 0;
            for (char32_t code : platform::DecodeUtf8(Prepare(line).text)) {
                x = code == U'\t' ? (x / tab_width + 1) * tab_width : x + font_->Advance(code);
            }
            line.width = x;
        }
        widest = std::max(widest, line.width);
    }
    // An empty caption still measures as one blank, as the system's labels do.
    if (caption_.empty()) {
        widest = font_->TextWidth(" ");
    }
    SetSizeFromContent(widest, int(lines_.size()) * font_->LineHeight());
    Invalidate();
}

void Label::Paint(Canvas& canvas, PaintErrors&) {
    if (!font_) {
        return;
    }
    const Rect visible = canvas.VisibleArea();
    const int line_height = font_->LineHeight();
    const int underline_thickness = std::max(1, spec_.pixel_height / 14);
    int y = 0;
    for (Line& line : lines_) {
        if (y >= std::min(Height(), visible.bottom())) {
            break;
        }
        if (y + line_height > visible.top) {
            LayOut(line);
            const int offset = alignment_ == Alignment::Center ? (Width() - line.width) / 2 : 0;
            for (Segment& segment : line.segments) {
                const int left = offset + segment.x;
                if (left >= visible.right() || left + segment.width <= visible.left) {
                    continue;
                }
                if (!segment.mask) {
                    segment.mask = font_->Render(segment.text);
                }
                canvas.DrawMask(*segment.mask, {left, y}, color_);
            }
            for (const auto& underline : line.underlines) {
                canvas.Fill({offset + underline.x, y + font_->Ascent() + underline_thickness,
                             underline.width, underline_thickness},
                            color_);
            }
        }
        y += line_height;
    }
}

}  // namespace toolkit
