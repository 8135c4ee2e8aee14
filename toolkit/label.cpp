#include "toolkit/label.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/text_encoding.h"
#include "toolkit/line_buffer.h"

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

struct Label::Line {
    int width = 0;
    std::vector<Segment> segments;
    struct Underline {
        int x, width;
    };
    std::vector<Underline> underlines;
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

// A line without its prefix characters, and the byte ranges of the characters to underline.
struct Unprefixed {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> underlined;
};

Unprefixed RemovePrefixes(const std::string& line) {
    Unprefixed result;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '&') {
            result.text.push_back(line[i]);
            continue;
        }
        if (i + 1 >= line.size()) {
            break;
        }
        if (line[i + 1] == '&') {
            result.text.push_back('&');
            ++i;
            continue;
        }
        std::size_t length = Utf8Length(line, i + 1);
        result.underlined.emplace_back(result.text.size(), length);
        result.text.append(line, i + 1, length);
        i += length;
    }
    return result;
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

void Label::AddSegments(Line& line, const std::string& text,
                        const std::vector<std::pair<std::size_t, std::size_t>>& underlined,
                        std::size_t start, std::size_t end, int& x) {
    // Long runs are cut into pieces so that only what is in view is ever rendered.
    constexpr std::size_t kPieceBytes = 128;
    while (start < end) {
        std::size_t stop = std::min(end, start + kPieceBytes);
        while (stop < end && (static_cast<unsigned char>(text[stop]) & 0xC0) == 0x80) {
            ++stop;
        }
        Segment segment{x, text.substr(start, stop - start), 0, std::nullopt};
        for (auto [at, length] : underlined) {
            if (at >= start && at < stop) {
                int left = x + font_->TextWidth(text.substr(start, at - start));
                line.underlines.push_back({left, font_->TextWidth(text.substr(at, length))});
            }
        }
        segment.width = font_->TextWidth(segment.text);
        x += segment.width;
        line.segments.push_back(std::move(segment));
        start = stop;
    }
}

void Label::Relayout() {
    std::vector<Unprefixed> texts;
    std::string all;
    std::vector<std::string> caption_lines = SplitLines(caption_);
    if (caption_lines.empty()) {
        caption_lines.emplace_back();  // an empty caption is one empty line
    }
    for (const std::string& line : caption_lines) {
        texts.push_back(RemovePrefixes(WithoutControls(platform::DisplayUtf8(line))));
        all += texts.back().text;
    }
    font_ = FontFor(platform::DecodeUtf8(all));
    const int tab_width = 8 * std::max(1, font_->AverageCharWidth());

    lines_.clear();
    int widest = 0;
    for (const Unprefixed& text : texts) {
        Line line;
        std::size_t start = 0;
        int x = 0;
        for (std::size_t i = 0; i <= text.text.size(); ++i) {
            if (i < text.text.size() && text.text[i] != '\t') {
                continue;
            }
            AddSegments(line, text.text, text.underlined, start, i, x);
            if (i < text.text.size()) {
                x = (x / tab_width + 1) * tab_width;
            }
            start = i + 1;
        }
        line.width = x;
        widest = std::max(widest, x);
        lines_.push_back(std::move(line));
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
