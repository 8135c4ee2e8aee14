/*
 * Routes ALSA's error messages into the program's log and reads from the sound cards which devices
 * may play when the default one refuses. The message side rests on one record shared by the whole
 * process and guarded by a mutex: the handler either logs a message, drops it as a recent repeat,
 * or stores it for whoever holds messages at that moment. Holding has an effect only once the
 * handler is installed. The device side keeps no state: the cards are listed first, and that list
 * is then turned into an ordered list of ALSA device names.
 */
#include "platform/sound/alsa.h"

#include <alsa/asoundlib.h>

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "platform/system/log.h"

namespace platform {
namespace {

using std::chrono::steady_clock;

// A kind of message is logged again only after it has not come for this long.
constexpr auto kQuietBeforeAgain = std::chrono::minutes(1);

// ALSA calls its handler from whichever thread met the error (SDL's audio thread mostly).
struct Messages {
    // Guards the three fields below, which the handler and the holders reach from different
    // threads.
    std::mutex mutex;
    std::map<std::string, steady_clock::time_point> last_seen;  // by file and line
    // A count rather than a flag, so that holders may overlap: logging resumes when the last one
    // goes.
    int holders = 0;
    std::string first_held;
};

Messages& TheMessages() {
    static Messages messages;
    return messages;
}

// Runs on the thread that met the error, so it does its formatting before it takes the lock. Text
// beyond 511 characters is cut off.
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
    // An underrun (a busy machine, SDL's thread late) is recovered from by the caller: never
    // the reason a device is refused.
    const bool underrun = said.find("underrun") != std::string::npos;
    // The place in ALSA's source is the key, not the text, so messages that differ only in their
    // numbers count as one kind.
    const std::string kind = std::string(file != nullptr ? file : "") + ":" + std::to_string(line);
    bool say = false;
    {
        Messages& messages = TheMessages();
        const std::lock_guard<std::mutex> lock(messages.mutex);
        // Underruns pass by the hold and are logged as usual, so they never appear as the reason
        // for a failed open. A held message returns before it is noted in last_seen, so it does
        // not silence the same kind later.
        if (messages.holders > 0 && !underrun) {
            if (messages.first_held.empty()) {
                messages.first_held = said;
            }
            return;
        }
        const steady_clock::time_point now = steady_clock::now();
        const auto seen = messages.last_seen.find(kind);
        say = seen == messages.last_seen.end() || now - seen->second >= kQuietBeforeAgain;
        // Noted even when nothing is logged, so a steady stream stays quiet: with messages at 0,
        // 50 and 100 seconds only the first is logged, as each later one comes 50 seconds after
        // the one before.
        messages.last_seen[kind] = now;
    }
    // Written with no lock held: the audio thread never waits on the log while holding it.
    if (say) {
        LogLine("ALSA: " + said + " (in " + (function != nullptr ? function : "?") +
                "; said again only after a quiet minute)");
    }
}

// True when the text names HDMI, whatever its case.
bool NamesHdmi(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    for (char& letter : text) {
        letter = char(std::tolower(static_cast<unsigned char>(letter)));
    }
    return text.find("hdmi") != std::string::npos;
}

// An ELD (EDID-like data of the sink) with any byte set: a sink answers on that port.
bool EldSaysConnected(snd_ctl_t* control, int device) {
    snd_ctl_elem_id_t* id = nullptr;
    snd_ctl_elem_id_alloca(&id);
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_PCM);
    snd_ctl_elem_id_set_name(id, "ELD");
    snd_ctl_elem_id_set_device(id, unsigned(device));
    snd_ctl_elem_info_t* info = nullptr;
    snd_ctl_elem_info_alloca(&info);
    snd_ctl_elem_info_set_id(info, id);
    // The element's info is read before its value because it gives the number of bytes to look at.
    // A device without an ELD fails here and counts as not connected.
    if (snd_ctl_elem_info(control, info) != 0) {
        return false;
    }
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_id(value, id);
    if (snd_ctl_elem_read(control, value) != 0) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(snd_ctl_elem_value_get_bytes(value));
    const unsigned count = snd_ctl_elem_info_get_count(info);
    for (unsigned i = 0; bytes != nullptr && i < count; ++i) {
        if (bytes[i] != 0) {
            return true;
        }
    }
    return false;
}

// HD-Audio's jack control of an HDMI or DisplayPort PCM: "HDMI/DP,pcm=3 Jack".
bool JackSaysConnected(snd_ctl_t* control, int device) {
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_CARD);
    const std::string name = "HDMI/DP,pcm=" + std::to_string(device) + " Jack";
    snd_ctl_elem_value_set_name(value, name.c_str());
    // A card that has no such control fails the read, which gives false like an empty jack.
    return snd_ctl_elem_read(control, value) == 0 && snd_ctl_elem_value_get_boolean(value, 0) != 0;
}

AlsaCard ReadCard(snd_ctl_t* control, const std::string& id) {
    AlsaCard card{id, {}};
    const bool hdmi_card = NamesHdmi(id);  // a Raspberry Pi's vc4hdmi0: a card for each port
    int device = -1;
    // Starting from -1 asks for the first device; ALSA sets the number back to -1 after the last.
    while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        snd_pcm_info_set_device(info, unsigned(device));
        snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
        if (snd_ctl_pcm_info(control, info) != 0) {
            continue;  // no playback on this device
        }
        AlsaCard::Pcm pcm;
        pcm.device = device;
        pcm.hdmi = hdmi_card || NamesHdmi(snd_pcm_info_get_id(info)) ||
                   NamesHdmi(snd_pcm_info_get_name(info));
        // The jack is asked only when the ELD shows nothing, and a PCM that is not HDMI is never
        // marked connected.
        pcm.connected =
            pcm.hdmi && (EldSaysConnected(control, device) || JackSaysConnected(control, device));
        card.pcms.push_back(pcm);
    }
    return card;
}

}  // namespace

void SendAlsaMessagesToLog() {
    snd_lib_error_set_handler(&OnAlsaMessage);
}

HeldAlsaMessages::HeldAlsaMessages() {
    Messages& messages = TheMessages();
    const std::lock_guard<std::mutex> lock(messages.mutex);
    // Only the first of overlapping holders clears the text, so an inner one does not wipe what an
    // outer one has gathered.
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
    // Copied under the lock, since another thread's message may be writing the string.
    return messages.first_held;
}

bool NoSoundCard() {
    int card = -1;
    // A failure to list the cards counts as having none.
    return snd_card_next(&card) != 0 || card < 0;
}

std::vector<AlsaCard> AlsaCards() {
    std::vector<AlsaCard> cards;
    int number = -1;
    while (snd_card_next(&number) == 0 && number >= 0) {
        snd_ctl_t* control = nullptr;
        if (snd_ctl_open(&control, ("hw:" + std::to_string(number)).c_str(), 0) != 0) {
            continue;
        }
        snd_ctl_card_info_t* info = nullptr;
        snd_ctl_card_info_alloca(&info);
        const std::string id =
            snd_ctl_card_info(control, info) == 0 ? snd_ctl_card_info_get_id(info) : "";
        // Device names are built from the id, so a card that does not give one cannot be offered
        // and is left out.
        if (!id.empty()) {
            cards.push_back(ReadCard(control, id));
        }
        snd_ctl_close(control);
    }
    return cards;
}

// For a card PCH with analog device 0, silent HDMI device 3 and connected HDMI device 7, the
// result is "hdmi:CARD=PCH,DEV=1", "plughw:CARD=PCH,DEV=7", "plughw:CARD=PCH,DEV=0".
std::vector<std::string> AlsaDevicesToTry(const std::vector<AlsaCard>& cards) {
    std::vector<std::string> connected_ports;
    std::vector<std::string> others;
    std::vector<std::string> silent_ports;
    for (const AlsaCard& card : cards) {
        const std::string prefix = "CARD=" + card.id + ",DEV=";
        int hdmi_index = 0;  // "hdmi:" counts a card's HDMI ports from 0
        bool any_connected = false;
        std::optional<std::string> first_other;
        std::vector<std::string> first_port;
        for (const AlsaCard::Pcm& pcm : card.pcms) {
            const std::string plug = "plughw:" + prefix + std::to_string(pcm.device);
            if (!pcm.hdmi) {
                // Keeps the earliest plug: value_or gives the new one only while none is set.
                first_other = first_other.value_or(plug);
                continue;
            }
            // The index advances for silent ports too, or a later port's "hdmi:" number would
            // point at the wrong one.
            const std::vector<std::string> port = {"hdmi:" + prefix + std::to_string(hdmi_index++),
                                                   plug};
            if (pcm.connected) {
                any_connected = true;
                connected_ports.insert(connected_ports.end(), port.begin(), port.end());
            } else if (first_port.empty()) {
                first_port = port;
            }
        }
        if (first_other) {
            others.push_back(*first_other);
        }
        // A card with a connected port offers none of its silent ones, where the sound would go
        // unheard.
        if (!any_connected) {
            silent_ports.insert(silent_ports.end(), first_port.begin(), first_port.end());
        }
    }
    std::vector<std::string> devices = connected_ports;
    devices.insert(devices.end(), others.begin(), others.end());
    devices.insert(devices.end(), silent_ports.begin(), silent_ports.end());
    return devices;
}

}  // namespace platform
