// Feeds arbitrary bytes to the settings file's parser, as "Settings.ini" could hold them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    settings::Settings values;
    settings::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), values);
    return 0;
}
