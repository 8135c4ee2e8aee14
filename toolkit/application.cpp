#include "toolkit/application.h"

#include <algorithm>
#include <cctype>

#include "toolkit/message_box.h"

namespace toolkit {

std::string ApplicationTitle(std::string_view program_path) {
    std::size_t slash = program_path.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = char(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

std::string WithFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}

Application::Application(const platform::Clock& clock, platform::WindowSystem& windows,
                         std::string title)
    : clock_(clock), windows_(windows), title_(std::move(title)), loop_(clock, windows) {
    loop_.on_event = [this](const platform::WindowEvent& event) { Dispatch(event); };
    loop_.on_idle = [this] { PaintAll(); };
    loop_.on_error = [this](const std::exception& error) { ShowException(error); };
}

void Application::Register(platform::WindowId window, WindowClient* client) {
    clients_[window] = client;
}

void Application::Unregister(platform::WindowId window) {
    clients_.erase(window);
}

void Application::MessageBox(const std::string& text, const std::string& caption,
                             MessageIcon icon) {
    if (on_message_box) {
        on_message_box(text, caption, icon);
    }
    toolkit::MessageBox box(*this, text, caption, icon);
    box.ShowModal();
}

void Application::ShowException(const std::exception& error) {
    std::string text = WithFullStop(error.what());
    if (open_reports_.size() >= kMaxOpenReports ||
        std::find(open_reports_.begin(), open_reports_.end(), text) != open_reports_.end()) {
        return;
    }
    open_reports_.push_back(text);
    try {
        MessageBox(text, title_, MessageIcon::Error);
    } catch (...) {
        open_reports_.erase(std::find(open_reports_.begin(), open_reports_.end(), text));
        throw;
    }
    open_reports_.erase(std::find(open_reports_.begin(), open_reports_.end(), text));
}

void Application::Run() {
    loop_.Run([] { return false; });
}

void Application::Dispatch(const platform::WindowEvent& event) {
    if (event.kind == platform::EventKind::Quit) {
        Terminate();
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
        if (std::find_if(clients_.begin(), clients_.end(), [client](const auto& entry) {
                return entry.second == client;
            }) != clients_.end()) {
            client->PaintIfNeeded();
        }
    }
}

}  // namespace toolkit
