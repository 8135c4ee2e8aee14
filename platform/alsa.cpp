#include "platform/alsa.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/log.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// A kind of message is said again only after it has not come for this long.
constexpr auto kQuietBeforeAgain = std::chrono::minutes(1);

// ALSA calls its handler from whichever thread met the error (SDL's audio thread mostly).
struct Messages {
    // Guards the three fields below; the handler and the holders may run on different threads.
    std::mutex mutex;
    std::map<std::string, steady_clock::time_point> last_seen;  // by file and line
    // A count and not a flag, so that holders may overlap: messages are said again only when the
    // last one is gone.
    int holders = 0;
    std::string first_held;
};

// Built at the first call, which C++ makes safe when several threads come at once.
Messages& TheMessages() {
    static Messages messages;
    return messages;
}

void OnAlsaMessage(const char* file, int line, const char* function, int error, const char* format,
                   ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string said = text;
    if (error != 0) {
        said += std::string(": ") + snd_strerror(error);
    }
    Messages& messages = TheMessages();
    const std::lock_guard<std::mutex> lock(messages.mutex);
    if (messages.holders > 0) {
        if (messages.first_held.empty()) {
            messages.first_held = said;
        }
        return;
    }
    const std::string kind = std::string(file != nullptr ? file : "") + ":" + std::to_string(line);
    const steady_clock::time_point now = steady_clock::now();
    const auto seen = messages.last_seen.find(kind);
    const bool again = seen != messages.last_seen.end() && now - seen->second < kQuietBeforeAgain;
    messages.last_seen[kind] = now;
    if (!again) {
        LogLine("ALSA: " + said + " (in " + (function != nullptr ? function : "?") +
                "; said again only after a quiet minute)");
    }
}

}  // namespace

void SendAlsaMessagesToLog() {
    snd_lib_error_set_handler(&OnAlsaMessage);
}

HeldAlsaMessages::HeldAlsaMessages() {
    Messages& messages = TheMessages();
    const std::lock_guard<std::mutex> lock(messages.mutex);
    // Only the first of overlapping holders clears the kept message; an inner one must not lose
    // what an outer one has yet to read.
    if (messages.holders++ == 0) {
        messages.first_held.clear();
    }
}

HeldAlsaMessages::~HeldAlsaMessages() {
    Messages& messages = TheMessages();
    const std::lock_guard<std::mutex> lock(messages.mutex);
    --messages.holders;
}

std::string HeldAlsaMessages::First() const {
    Messages& messages = TheMessages();
    const std::lock_guard<std::mutex> lock(messages.mutex);
    return messages.first_held;
}

bool NoSoundCard() {
    int card = -1;
    // The number stays -1 when there is no card; a failed query counts as no card too.
    return snd_card_next(&card) != 0 || card < 0;
}

std::vector<std::string> AlsaDevicesToTry() {
    std::vector<std::string> devices;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, ("hw:" + std::to_string(card)).c_str(), 0) != 0) {
            continue;
        }
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_alloca(&info);
        const std::string id =
            snd_ctl_card_info(control, info) == 0 ? snd_ctl_card_info_get_id(info) : "";
        snd_ctl_close(control);
        if (!id.empty()) {
            devices.push_back("hdmi:CARD=" + id + ",DEV=0");
            devices.push_back("plughw:CARD=" + id + ",DEV=0");
        }
    }
    return devices;
}

}  // namespace platform
