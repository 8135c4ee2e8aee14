/*
 * Fills Settings from the lines of a settings file: ReadSettings fetches the text, ParseSettings
 * takes the values in line order, and an exception in either becomes false.
 */
#include "settings/settings.h"

#include "settings/integer_conversion.h"

namespace settings {
namespace {

// Characters 10 to 59 of a line; the first nine are skipped whatever they hold.
std::string PositionalValue(const std::string& line) {
    // The length check keeps substr from throwing on a start past the end; a line of ten
    // characters gives just its last.
    return line.size() < 10 ? std::string() : line.substr(9, kMaxValueLength);
}

std::string SoundEntry(const std::string& line) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return line.substr(0, kMaxValueLength);
    }
    // Only the first "=" separates: "a=b=c" gives "b=c".
    return line.substr(equals + 1, kMaxValueLength);
}

}  // namespace

bool ParseSettings(std::string_view text, Settings& values) {
    try {
        toolkit::LineBuffer lines;
        lines.SetText(text);
        values.call_file_name = PositionalValue(lines.Line(0));
        // A missing or bad number throws here, before the sound list is touched.
        values.slide_seconds = StrToInt(PositionalValue(lines.Line(1)));
        // Line 2 converted, so there are at least two lines.
        values.sound_files.assign(lines.Count() - 2, std::string());
        for (std::size_t k = 0; k < values.sound_files.size(); ++k) {
            values.sound_files[k] = SoundEntry(lines.Line(k + 2));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadSettings(Settings& values) {
    std::string text;
    try {
        text = platform::ReadSharedFile(kSettingsFileName, kSettingsLimit);
    } catch (const std::exception&) {
        return false;
    }
    return ParseSettings(text, values);
}

}  // namespace settings
