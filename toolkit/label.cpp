#include "toolkit/label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#include "platform/system/text_encoding.h"
#include "toolkit/caption_layout.h"
#include "toolkit/line_splitter.h"

namespace toolkit {

int PointsToPixels(int points) {
    return int(std::lround(double(points) * kPixelsPerInch / 72.0));
}

struct Label::Segment {
    int x = 0;
    std::string text;  // UTF-8
    int width = 0;
    std::optional<pixels::AlphaMask> mask;  // rendered when first in view
};

// A line of the caption that can be in view: where it lies in the caption, how wide it is,
// and, once it has been in view, its pieces laid out for drawing.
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

namespace {

// Without a height limit, lines are kept for a label this high: more than any screen.
constexpr std::int64_t kKeptPixelsWithoutLimit = 32768;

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
    if (family != request_.family) {
        request_.family = std::move(family);
        primary_ = fallback_ = nullptr;
        Relayout();
    }
}

void Label::SetFontBold(bool bold) {
    if (bold != request_.bold) {
        request_.bold = bold;
        primary_ = fallback_ = nullptr;
        Relayout();
    }
}

void Label::SetFontHeight(int pixels) {
    if (pixels != request_.pixel_height) {
        request_.pixel_height = pixels;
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
        primary_ = platform::Font::Open(request_);
    }
    if (primary_->Covers(needed)) {
        return primary_;
    }
    if (!fallback_ || !fallback_->Covers(needed)) {
        fallback_ = platform::Font::Open(request_, needed);
    }
    return fallback_;
}

void Label::LayOut(Line& line) const {
    if (line.laid_out) {
        return;
    }
    line.laid_out = true;
    const CaptionLine prepared =
        PrepareCaptionLine(std::string_view(caption_).substr(line.begin, line.end - line.begin));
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
    line_count_ = CaptionLineCount(caption_);
    // The font must have every letter of the text.
    std::unordered_set<char32_t> letters;
    ForEachLine(caption_, [&](std::size_t begin, std::size_t end) {
        for (char32_t code : platform::DecodeUtf8(
                 PrepareCaptionLine(std::string_view(caption_).substr(begin, end - begin)).text)) {
            letters.insert(code);
        }
    });
    font_ = FontFor(std::u32string(letters.begin(), letters.end()));

    // Shaping every line of a huge board would take seconds. The lines that can be in view are
    // kept and measured exactly; the others, which are never drawn, are measured only from
    // their glyph advances: their widths matter only in case one of them is the widest, and
    // then to a pixel or two.
    const std::int64_t line_height = std::max(1, font_->LineHeight());
    const int max_height = GetConstraints().MaxHeight;
    const std::int64_t kept_pixels = max_height > 0 ? max_height : kKeptPixelsWithoutLimit;
    const std::uint64_t kept = std::uint64_t(kept_pixels / line_height + 1);
    const int tab_width = 8 * std::max(1, font_->AverageCharWidth());
    std::int64_t widest = 0;
    std::uint64_t index = 0;
    ForEachLine(caption_, [&](std::size_t begin, std::size_t end) {
        if (index++ < kept) {
            Line& line = lines_.emplace_back();
            line.begin = begin;
            line.end = end;
            LayOut(line);  // drawn soon: keep its pieces
            widest = std::max<std::int64_t>(widest, line.width);
            return;
        }
        std::int64_t x = 0;
        for (char32_t code : platform::DecodeUtf8(
                 PrepareCaptionLine(std::string_view(caption_).substr(begin, end - begin)).text)) {
            x = code == U'\t' ? (x / tab_width + 1) * tab_width : x + font_->Advance(code);
        }
        widest = std::max(widest, x);
    });
    if (lines_.empty()) {
        lines_.emplace_back();  // an empty caption is one empty line
    }
    // An empty caption still measures as one blank, so an empty label keeps a width.
    if (caption_.empty()) {
        widest = font_->TextWidth(" ");
    }
    SetSizeFromContent(
        ClampToPixels(widest),
        ClampToPixels(std::int64_t(std::min<std::uint64_t>(
                          line_count_, std::numeric_limits<std::int64_t>::max() / line_height)) *
                      line_height));
    Invalidate();
}

// Keeps the line after the last one kept, when the label has grown since its layout.
bool Label::KeepNextLine() {
    if (lines_.size() >= line_count_) {
        return false;
    }
    auto [begin, end] = NextCaptionLine(caption_, lines_.back().end);
    Line& line = lines_.emplace_back();
    line.begin = begin;
    line.end = end;
    return true;
}

void Label::Paint(Canvas& canvas, PaintErrors&) {
    if (!font_) {
        return;
    }
    const Rect visible = canvas.VisibleArea();
    const int line_height = font_->LineHeight();
    const int underline_thickness = std::max(1, request_.pixel_height / 14);
    int y = 0;
    for (std::size_t i = 0;; ++i) {
        if (y >= std::min(Height(), visible.bottom()) || (i == lines_.size() && !KeepNextLine())) {
            break;
        }
        Line& line = lines_[i];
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
