#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/window_system.h"
#include "toolkit/event_loop.h"
#include "toolkit/window_client.h"

namespace toolkit {

enum class MessageIcon { None, Error };

// The program file's name without its folder and without everything from its first dot on,
// every character after the first in lower case.
std::string ApplicationTitle(std::string_view program_path);

// The text of an error report: a full stop is added when the message is not empty and its last
// character comes after "." in character-code order.
std::string WithFullStop(std::string message);

// Told of every message box as it opens (tests watch the boxes through it).
class MessageBoxObserver {
  public:
    virtual ~MessageBoxObserver() = default;
    virtual void Opened(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

struct ApplicationOptions {
    // Set on unattended screens: every error report also goes to standard error and closes
    // itself after this many seconds, so that no box waits for ever.
    std::optional<int> report_seconds;
    MessageBoxObserver* observer = nullptr;
    // Told when the display is up and, from the loop, that it is alive.
    platform::ServiceStatus* status = nullptr;
};

// The application: its title, its windows, the event loop and the error report.
class Application {
  public:
    // While this many error reports are open, further errors are not shown.
    static constexpr std::size_t kMaxOpenReports = 3;

    Application(const platform::Clock& clock, platform::WindowSystem& windows, std::string title,
                ApplicationOptions options = {});

    const std::string& Title() const { return title_; }
    EventLoop& Loop() { return loop_; }
    platform::WindowSystem& Windows() { return windows_; }
    pixels::Size ScreenSize() { return windows_.ScreenSize(); }

    // A window of the program is on screen (the main window or a box before it): the display
    // is up.
    void WindowShown();

    void Register(platform::WindowId window, WindowClient* client);
    void Unregister(platform::WindowId window);

    // A modal message box, centred on the screen, with one OK button. Blocks until it is closed
    // or the program ends; timers tick meanwhile.
    void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

    // The application error report: the message, with its full stop, in a modal box with the
    // title as caption and the error icon. An error whose text is already open in a report,
    // and any error while kMaxOpenReports are open, is dropped, so that a handler failing at
    // every tick cannot pile up boxes without limit. During a wait without ticks (an
    // announcement) the report waits until the loop is free. Never throws: an error while
    // showing the report goes to standard error.
    void ShowException(const std::exception& error);
    // Error reports opened so far (dropped ones not counted).
    std::uint64_t ReportsShown() const { return reports_shown_; }

    // Runs the main loop until Terminate(), or until `until` returns true.
    void Run(const std::function<bool()>& until = {});
    void Terminate() { loop_.Quit(); }

  private:
    void Dispatch(const platform::WindowEvent& event);
    void PaintAll();
    void Report(const std::string& text);
    void ShowDeferredReports();

    platform::WindowSystem& windows_;
    std::string title_;
    EventLoop loop_;
    std::map<platform::WindowId, WindowClient*> clients_;
    ApplicationOptions options_;
    std::vector<std::string> open_reports_;
    std::vector<std::string> deferred_reports_;
    std::uint64_t reports_shown_ = 0;
};

}  // namespace toolkit
