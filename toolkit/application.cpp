/*
 * Routes what the event loop delivers: window events go to the client registered for that window,
 * idle turns show postponed error reports and then paint, and exceptions become modal reports. A
 * report blocks in a nested loop, so clients_ can change and these methods can be entered again
 * while an outer call is still running. Loops over clients_ therefore walk a copy and check each
 * entry against the map before using it. Errors raised while the loop waits without ticks queue in
 * deferred_reports_ until an idle turn.
 */
#include "toolkit/application.h"

#include <algorithm>
#include <cctype>

#include "platform/system/log.h"
#include "toolkit/message_box.h"

namespace toolkit {

std::string ApplicationTitle(std::string_view program_path) {
    std::size_t slash = program_path.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
    // Without a dot, find returns npos and substr keeps the whole name. "/opt/SlideShow.v2.bin" is
    // cut to "SlideShow" here and ends as "Slideshow".
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = char(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

std::string WithFullStop(std::string message) {
    // Compared as unsigned, so the bytes of non-ASCII letters count as above "." and get the stop.
    // "No file" becomes "No file.", while "Stop!" stays, "!" being below ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

// loop_ is declared before options_, so it takes the status pointer from the parameter: options_
// is not constructed yet at that point.
Application::Application(const platform::Clock& clock, platform::WindowSystem& windows,
                         std::string title, ApplicationOptions options)
    : windows_(windows),
      title_(std::move(title)),
      loop_(clock, windows, options.status),
      options_(options) {
    loop_.SetOnEvent([this](const platform::WindowEvent& event) { Dispatch(event); });
    loop_.SetOnIdle([this] {
        ShowDeferredReports();
        PaintAll();
    });
    loop_.SetOnError([this](const std::exception& error) { ShowException(error); });
}

void Application::WindowShown() {
    if (options_.status != nullptr) {
        options_.status->Ready();
    }
}

void Application::Register(platform::WindowId window, WindowClient* client) {
    // The map does not own the client, which must be unregistered before it is destroyed.
    // Registering the same window again replaces its client.
    clients_[window] = client;
}

void Application::Unregister(platform::WindowId window) {
    clients_.erase(window);
}

void Application::MessageBox(const std::string& text, const std::string& caption,
                             MessageIcon icon) {
    if (options_.observer != nullptr) {
        options_.observer->Opened(text, caption, icon);
    }
    std::optional<platform::Millis> close_after;
    if (options_.report_seconds) {
        platform::LogLine(text);
        close_after = platform::Millis(*options_.report_seconds) * 1000;
    }
    toolkit::MessageBox box(*this, text, caption, icon, close_after);
    box.ShowModal();
}

void Application::ShowException(const std::exception& error) {
    std::string text;
    // text lives outside the try so that the handler can still log it; it is empty there if
    // building it was what failed.
    try {
        text = WithFullStop(error.what());
        if (loop_.WaitingWithoutTicks()) {
            // A report's nested loop would run ticks in the middle of an announcement.
            if (deferred_reports_.size() < kMaxOpenReports &&
                std::find(deferred_reports_.begin(), deferred_reports_.end(), text) ==
                    deferred_reports_.end()) {
                deferred_reports_.push_back(text);
            }
            return;
        }
        Report(text);
    } catch (const std::exception& failure) {
        platform::LogLine("cannot show an error report (" + std::string(failure.what()) +
                          "): " + text);
    }
}

void Application::Report(const std::string& text) {
    if (std::find(open_reports_.begin(), open_reports_.end(), text) != open_reports_.end()) {
        return;  // on screen already
    }
    if (open_reports_.size() >= kMaxOpenReports) {
        platform::LogLine("error report not shown, " + std::to_string(kMaxOpenReports) +
                          " are open: " + text);
        return;
    }
    open_reports_.push_back(text);
    ++reports_shown_;
    // Frees the slot even when MessageBox throws. The check above keeps texts unique, so the
    // search finds this report's own entry, whatever nested reports came and went.
    struct Close {
        std::vector<std::string>& open;
        const std::string& text;
        ~Close() { open.erase(std::find(open.begin(), open.end(), text)); }
    } close{open_reports_, text};
    MessageBox(text, title_, MessageIcon::Error);
}

void Application::ShowDeferredReports() {
    if (loop_.WaitingWithoutTicks()) {
        return;
    }
    while (!deferred_reports_.empty() && !loop_.Quitting()) {
        std::string text = std::move(deferred_reports_.front());
        // Taken off the queue before it is shown: the box's nested loop can reach this method
        // again and would otherwise show the same text twice.
        deferred_reports_.erase(deferred_reports_.begin());
        try {
            Report(text);
        } catch (const std::exception& failure) {
            platform::LogLine("cannot show an error report (" + std::string(failure.what()) +
                              "): " + text);
        }
    }
}

void Application::Run(const std::function<bool()>& until) {
    // An empty function would throw when called, so it is replaced by a condition that never
    // holds.
    loop_.Run(until ? until : [] { return false; });
}

void Application::Dispatch(const platform::WindowEvent& event) {
    if (event.kind == platform::EventKind::Quit) {
        Terminate();
        return;
    }
    if (event.kind == platform::EventKind::ScreenChanged) {
        // For every window; one may close another meanwhile.
        std::vector<platform::WindowId> windows;
        for (const auto& [window, client] : clients_) {
            windows.push_back(window);
        }
        for (platform::WindowId window : windows) {
            if (auto client = clients_.find(window); client != clients_.end()) {
                client->second->HandleEvent(event);
            }
        }
        return;
    }
    auto client = clients_.find(event.window);
    if (client != clients_.end()) {
        client->second->HandleEvent(event);
    }
}

void Application::PaintAll() {
    // A client may open a report while painting, which can add or remove windows.
    std::vector<WindowClient*> clients;
    for (auto& [window, client] : clients_) {
        clients.push_back(client);
    }
    for (WindowClient* client : clients) {
        // Only the pointer is compared, so a client unregistered by an earlier one's painting is
        // skipped without being dereferenced.
        if (std::find_if(clients_.begin(), clients_.end(), [client](const auto& entry) {
                return entry.second == client;
            }) != clients_.end()) {
            client->PaintIfNeeded();
        }
    }
}

}  // namespace toolkit
