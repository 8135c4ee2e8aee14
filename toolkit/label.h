#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/font.h"
#include "toolkit/colors.h"
#include "toolkit/control.h"

namespace toolkit {

enum class Alignment { LeftJustify, Center };

// Pixels per inch of the screen, for sizes given in points.
inline constexpr int kPixelsPerInch = 96;
// Points to a character height in pixels, to the nearest integer.
int PointsToPixels(int points);

// A text label that sizes itself to its text (no word wrap) and draws only its glyphs.
// Carriage returns and line feeds start new lines; tabs go to stops every eight average
// character widths; "&" underlines the next character and "&&" shows one "&". 8-bit text that
// is not UTF-8 is shown as Windows-1251.
class Label : public Control {
  public:
    Label();
    ~Label() override;

    void SetCaption(std::string caption);
    const std::string& Caption() const { return caption_; }

    void SetFontFamily(std::string family);
    void SetFontBold(bool bold);
    // The character height in pixels.
    void SetFontHeight(int pixels);
    void SetFontSize(int points) { SetFontHeight(PointsToPixels(points)); }
    void SetFontColor(Color color);
    const platform::FontRequest& Font() const { return request_; }

    void SetAlignment(Alignment alignment);
    // The height of one line of the label's present font.
    int LineHeight() const;

  protected:
    void Paint(Canvas& canvas, PaintErrors& errors) override;

  private:
    struct Segment;
    struct Line;
    void Relayout();
    void LayOut(Line& line) const;
    bool KeepNextLine();
    std::shared_ptr<const platform::Font> FontFor(std::u32string_view needed);

    std::string caption_;
    platform::FontRequest request_{"MS Sans Serif", false, 11};
    Color color_ = clWindowText;
    Alignment alignment_ = Alignment::LeftJustify;
    std::shared_ptr<const platform::Font> primary_;
    std::shared_ptr<const platform::Font> fallback_;
    std::shared_ptr<const platform::Font> font_;
    // The first lines of the caption, as many as can be in view; the others are counted and
    // measured but not kept, so a board of ten million lines costs little beyond its text.
    std::vector<Line> lines_;
    std::uint64_t line_count_ = 0;
};

}  // namespace toolkit
