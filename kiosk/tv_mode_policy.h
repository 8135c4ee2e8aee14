#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/x_outputs.h"

namespace kiosk {

// What the site chose in /etc/default/infoscreen: OUTPUT (empty: the first connected one),
// MODE (empty: the TV's preferred mode) and ROTATE.
struct TvSettings {
    std::string output;
    std::string mode;
    platform::Turn turn = platform::Turn::Normal;
};

// A mode to set on an output.
struct Lighting {
    std::string output;
    std::string mode;
    platform::Turn turn = platform::Turn::Normal;
    bool operator==(const Lighting&) const = default;
};

// Decides, each time the outputs change, whether the TV needs its mode set: at the start (MODE
// and ROTATE), when an output becomes connected, when its TV prefers another mode, and when it
// is connected but dark. A lit output that has not changed keeps what is set (an admin's xrandr
// included). Logs each kind of change once, not again while it holds.
class TvModePolicy {
  public:
    explicit TvModePolicy(TvSettings settings);

    struct Step {
        std::optional<Lighting> light;
        std::vector<std::string> lines;
    };
    Step Decide(const std::vector<platform::OutputState>& outputs);
    // The lines to say once `lighting` is shown, or when the X server rejected it.
    std::vector<std::string> Shown(const Lighting& lighting);
    std::vector<std::string> Rejected(const Lighting& lighting, const std::string& reason);

  private:
    enum Topic { kChoice, kMode, kScreen, kTopics };
    void Say(Topic topic, std::string line, std::vector<std::string>& lines);
    const platform::OutputState* Choose(const std::vector<platform::OutputState>& outputs,
                                        std::vector<std::string>& lines);
    static std::string ShowingLine(const Lighting& lighting);
    std::string ModeFor(const platform::OutputState& output, std::vector<std::string>& lines);

    TvSettings settings_;
    bool started_ = false;
    // The connected outputs as last seen, with the mode their TV preferred.
    std::map<std::string, std::string> connected_;
    std::array<std::string, kTopics> said_;
    std::optional<Lighting> rejected_;
};

// ROTATE's value as a turn; empty or unknown: not turned (the launcher names a wrong value).
platform::Turn TurnNamed(const std::string& rotate);

}  // namespace kiosk
