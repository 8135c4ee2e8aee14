// Feeds arbitrary bytes to the settings file's parser, as "Settings.ini" could hold them. What
// it takes is within the limits, and written back as a settings file it parses to the same
// values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::string WrittenBack(const settings::Settings& values) {
    // The first nine characters of lines 1 and 2 are skipped; a sound is what follows "=".
    std::string text = "CallFile=" + values.call_file_name + "\r\n" +
                       "Interval=" + std::to_string(values.slide_seconds) + "\r\n";
    for (const std::string& sound : values.sound_files) {
        text += "Sound=" + sound + "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    settings::Settings values;
    if (!settings::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size),
                                 values)) {
        return 0;
    }
    Require(values.call_file_name.size() <= settings::kMaxValueLength);
    for (const std::string& sound : values.sound_files) {
        Require(sound.size() <= settings::kMaxValueLength);
    }
    settings::Settings again;
    Require(settings::ParseSettings(WrittenBack(values), again));
    Require(again.call_file_name == values.call_file_name);
    Require(again.slide_seconds == values.slide_seconds);
    Require(again.sound_files == values.sound_files);
    return 0;
}
