/*
 * Builds the display window and routes its four timers to the parts that do the work. The
 * constructor places the components and sizes the window, while pictures and slides wait until the
 * window is shown. Each timer handler passes its tick to the slides, the board or the announcer
 * and then reports it through TellDisplayTick. The enabled flags of Timer3 and Timer4 double as
 * the record of what the display is doing, so switching either one changes what Mode() reports.
 */
#include "app/form1.h"

#include <string>

#include "toolkit/colors.h"

#ifndef INFOSCREEN_VERSION
// Must be a quoted literal, since the caption joins it to "infoscreen " by literal concatenation.
#define INFOSCREEN_VERSION "dev"
#endif

namespace app {

// Not an owner: it points at the form constructed last and is null once that form is gone.
TForm1* Form1 = nullptr;

namespace {

constexpr unsigned kAllAnchors =
    toolkit::kAnchorLeft | toolkit::kAnchorTop | toolkit::kAnchorRight | toolkit::kAnchorBottom;

// Only the corner is placed. Width and height are read back after the font calls, so a size that
// the font gave the label is kept.
void DescribeLabel(toolkit::Label& label, toolkit::Control& parent, int left, int top,
                   const char* family, bool bold, int height, platform::Color color) {
    label.SetParent(&parent);
    label.SetFontFamily(family);
    label.SetFontBold(bold);
    label.SetFontHeight(height);
    label.SetFontColor(color);
    label.SetBounds(left, top, label.Width(), label.Height());
}

}  // namespace

// The screen width goes in as a callable, asked for when needed; it holds app by reference, so app
// must outlive the form.
TForm1::TForm1(toolkit::Application& app, platform::SoundOutput& sound)
    : toolkit::Form(app),
      Timer1(app.Loop()),
      Timer2(app.Loop()),
      Timer3(app.Loop()),
      Timer4(app.Loop()),
      slide_worker_(&app.Loop().Clock()),
      display_{Image1,
               Image2,
               Label3,
               Label4,
               Timer1,
               Timer4,
               [&app] { return app.ScreenSize().width; }},
      board_(display_, Memo3, app.Loop().Clock()),
      announcer_(Timer3, Memo, Settings, sound, app.Loop()) {
    // Set first, so code run by the two calls below already finds the form. FormCreate must come
    // second, as it replaces the left edge, width and height that CreateComponents sets.
    Form1 = this;
    CreateComponents();
    FormCreate();
}

TForm1::~TForm1() {
    // A form constructed later may have taken the pointer over; it then keeps it.
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::CreateComponents() {
    SetWindowLeft(228);
    SetWindowTop(140);
    SetWindowWidth(910);
    SetWindowHeight(526);
    SetColor(toolkit::clBtnFace);
    SetWindowState(toolkit::WindowState::Maximized);
    OnShow = [this] { FormShow(); };

    Panel1.SetParent(this);
    Panel1.SetBounds(0, 0, 894, 488);
    Panel1.SetAlign(toolkit::Align::Client);

    Image3.SetParent(&Panel1);
    Image3.SetBounds(1, 1, 892, 486);
    Image3.SetAlign(toolkit::Align::Client);

    Image1.SetParent(&Panel1);
    Image1.SetBounds(9, 41, 424, 432);
    Image1.SetAnchors(kAllAnchors);

    Image2.SetParent(&Panel1);
    Image2.SetBounds(453, 41, 436, 432);
    Image2.SetAnchors(kAllAnchors);

    DescribeLabel(Label1, Panel1, 165, 10, "Comic Sans MS", true, 11, toolkit::clWindowText);
    DescribeLabel(Label2, Panel1, 528, 472, "MS Sans Serif", false, 11, toolkit::clWindowText);
    Label2.SetCaption("infoscreen " INFOSCREEN_VERSION);
    DescribeLabel(Label3, Panel1, 328, 120, "Comic Sans MS", true, 200, toolkit::clBackground);
    Label3.SetAlignment(toolkit::Alignment::Center);
    DescribeLabel(Label4, Panel1, 472, 408, "Comic Sans MS", true, 53, toolkit::clBtnText);

    Memo3.SetParent(&Panel1);
    Memo3.SetBounds(632, 8, 217, 25);
    Memo1.SetParent(this);
    Memo1.SetBounds(32, 0, 657, 25);
    Memo1.Lines.Add("Memo1");
    Memo2.SetParent(this);
    Memo2.SetBounds(32, 0, 657, 25);
    Memo2.Lines.Add("Memo2");
    Memo.SetParent(this);
    Memo.SetBounds(248, 8, 289, 25);

    Timer1.SetEnabled(false);
    Timer1.SetOnTimer([this] { Timer1Timer(); });
    Timer2.SetInterval(200);
    Timer2.SetOnTimer([this] { Timer2Timer(); });
    Timer3.SetOnTimer([this] { Timer3Timer(); });
    // Off from the start, because Mode() takes an enabled Timer4 for text mode. Once enabled, it
    // ticks after 120000 ms, two minutes.
    Timer4.SetEnabled(false);
    Timer4.SetInterval(120000);
    Timer4.SetOnTimer([this] { Timer4Timer(); });
}

void TForm1::FormCreate() {
    // On a 1920 by 1080 screen the left edge becomes 1180; the top stays at 140.
    const platform::Size screen = App().ScreenSize();
    // The left edge takes the screen height, not the width; maximised, the window covers the
    // screen whatever its normal bounds are.
    SetWindowLeft(screen.height + 100);
    SetWindowWidth(screen.width);
    SetWindowHeight(screen.height);
    SetBorderStyle(toolkit::BorderStyle::None);
    SetWindowState(toolkit::WindowState::Maximized);
    SetFormStyle(toolkit::FormStyle::StayOnTop);
}

void TForm1::FormShow() {
    Image3.LoadFromFile("bg.jpg");
    slides::BuildSlideList(Memo1.Lines, Slides);
    InitDisplay();
    // Comes last, as it works on the list built above.
    slides::PrepareNextSlide(Slides, Image1, slide_worker_);
}

void TForm1::Timer1Timer() {
    const std::int32_t index = Slides.SlideIndex;
    try {
        slides::Timer1Timer(Slides, Image1, slide_worker_);
    } catch (const std::exception&) {
        // Counted here and thrown on, so the caller still gets the error and a failed turn reports
        // no display tick.
        ++slide_load_errors_;
        throw;
    }
    // Only a risen index counts: 4 to 5 adds one, while an index that stays or goes back adds
    // none.
    if (Slides.SlideIndex > index) {
        ++slides_shown_;
    }
    TellDisplayTick();
}

void TForm1::Timer2Timer() {
    board_.Timer2Timer();
    TellDisplayTick();
}

void TForm1::Timer3Timer() {
    announcer_.Timer3Timer();
    TellDisplayTick();
}

void TForm1::Timer4Timer() {
    // Nothing here stops Timer4 itself; that is left to the board, which reaches the timer through
    // display_.
    board_.ReturnToSlides();
    TellDisplayTick();
}

void TForm1::TellDisplayTick() {
    // Calling an empty std::function would throw, so having no handler is allowed.
    if (OnDisplayTick) {
        OnDisplayTick();
    }
}

// Announcing wins over text: with Timer3 off, the state of Timer4 is not looked at.
monitoring::DisplayMode TForm1::Mode() const {
    // The announcer stops its timer for the whole run; text mode runs the return timer.
    if (!Timer3.Enabled()) {
        return monitoring::DisplayMode::Announcing;
    }
    return Timer4.Enabled() ? monitoring::DisplayMode::Text : monitoring::DisplayMode::Slides;
}

void TForm1::FillHealthFigures(monitoring::HealthFigures& figures) {
    figures.mode = Mode();
    figures.slides_shown = slides_shown_;
    figures.slide_load_errors = slide_load_errors_;
    auto requests = [](const platform::DroppedFile::Tally& tally) {
        // Filled by position, so this order must match the member order of RequestFigures.
        return monitoring::RequestFigures{tally.taken, tally.set_aside, tally.undeletable};
    };
    figures.board_requests = requests(board_.RequestCounts());
    figures.call_requests = requests(announcer_.RequestCounts());
    // Read once, so that the count and the seconds come from the same reading.
    const toolkit::PictureWorker::DecodeTimes times = slide_worker_.DecodeTimesSoFar();
    figures.slide_decodes = times.decodes;
    figures.slide_decode_seconds = times.seconds;
}

}  // namespace app
