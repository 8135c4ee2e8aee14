/*
 * Turns what the X server reports about its outputs into at most one mode to set, plus the lines
 * to log. Decide picks the output, compares it with the connected outputs kept from its last call,
 * and returns a Step. The caller carries out that step's light and then reports back through Shown
 * or Rejected. Both leave their mark in rejected_ and said_, which the next Decide reads so as not
 * to repeat a refused mode or a line already logged.
 */
#include "kiosk/tv_mode_policy.h"

#include <algorithm>
#include <utility>

namespace kiosk {

namespace {

// Joins the first `most` names: a, b and c with `most` 2 give "a, b, …", and an empty list gives
// "none".
std::string Listed(const std::vector<std::string>& names, std::size_t most) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < most; ++i) {
        text += (i > 0 ? ", " : "") + names[i];
    }
    if (names.size() > most) {
        text += ", …";
    }
    return text.empty() ? "none" : text;
}

// The text starts with its own space, so it can be appended straight after a mode; an unturned
// picture adds nothing.
const char* TurnText(platform::Turn turn) {
    switch (turn) {
        case platform::Turn::Left:
            return " turned left";
        case platform::Turn::Right:
            return " turned right";
        case platform::Turn::Inverted:
            return " upside down";
        case platform::Turn::Normal:
            break;
    }
    return "";
}

}  // namespace

// The match is exact and case-sensitive: "Left" gives Normal.
platform::Turn TurnNamed(const std::string& rotate) {
    if (rotate == "left") {
        return platform::Turn::Left;
    }
    if (rotate == "right") {
        return platform::Turn::Right;
    }
    if (rotate == "inverted") {
        return platform::Turn::Inverted;
    }
    return platform::Turn::Normal;
}

TvModePolicy::TvModePolicy(TvSettings settings) : settings_(std::move(settings)) {}

// Each topic remembers its last line, and only a different one is logged. An empty line logs
// nothing but clears the memory, so the same complaint is logged again if its cause returns.
void TvModePolicy::Say(Topic topic, std::string line, std::vector<std::string>& lines) {
    if (said_[topic] != line) {
        said_[topic] = line;
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
}

// The result points into `outputs` and lives no longer than that vector. An output named in the
// settings is returned even when nothing is connected to it, so the caller has to check
// `connected` itself.
const platform::OutputState* TvModePolicy::Choose(const std::vector<platform::OutputState>& outputs,
                                                  std::vector<std::string>& lines) {
    if (!settings_.output.empty()) {
        const auto named = std::find_if(outputs.begin(), outputs.end(), [&](const auto& output) {
            return output.name == settings_.output;
        });
        if (named != outputs.end()) {
            Say(kChoice, "", lines);
            return &*named;
        }
        std::vector<std::string> names;
        for (const platform::OutputState& output : outputs) {
            names.push_back(output.name);
        }
        Say(kChoice,
            "OUTPUT=" + settings_.output + " names no output of this X server (it has " +
                Listed(names, 16) + "): the first connected output shows the display",
            lines);
    }
    // A lit output wins over a dark one listed earlier: with the first connected but dark and the
    // second connected and lit, the second is chosen. Null means that none is connected.
    const platform::OutputState* first = nullptr;
    for (const platform::OutputState& output : outputs) {
        if (output.connected && output.lit) {
            return &output;
        }
        if (output.connected && first == nullptr) {
            first = &output;
        }
    }
    return first;
}

std::string TvModePolicy::ModeFor(const platform::OutputState& output,
                                  std::vector<std::string>& lines) {
    // The preferred mode, else the first one listed; empty when the output has neither, which
    // Decide reports as a TV that stays dark.
    const std::string fallback = !output.preferred.empty() ? output.preferred
                                 : output.modes.empty()    ? std::string()
                                                           : output.modes.front();
    if (settings_.mode.empty()) {
        return fallback;
    }
    if (std::find(output.modes.begin(), output.modes.end(), settings_.mode) != output.modes.end()) {
        Say(kMode, "", lines);
        return settings_.mode;
    }
    Say(kMode,
        "MODE=" + settings_.mode + " is not offered by the TV on " + output.name + " (it offers " +
            Listed(output.modes, 8) +
            "): " + (fallback.empty() ? std::string("it offers none") : fallback + " is used"),
        lines);
    return fallback;
}

TvModePolicy::Step TvModePolicy::Decide(const std::vector<platform::OutputState>& outputs) {
    Step step;
    const platform::OutputState* chosen = Choose(outputs, step.lines);
    const bool first_look = !started_;
    started_ = true;
    std::map<std::string, std::string> connected;
    for (const platform::OutputState& output : outputs) {
        if (output.connected) {
            connected[output.name] = output.preferred;
        }
    }
    // The lookup and the comparison below must come before connected_ is replaced, since `before`
    // points into the old map.
    const auto before = connected_.find(chosen != nullptr ? chosen->name : std::string());
    const bool changed = first_look || before == connected_.end() ||
                         (chosen != nullptr && before->second != chosen->preferred);
    // Replaced even when no TV is found, so an output seen unplugged at one look counts as changed
    // when it is back at the next.
    connected_ = std::move(connected);
    if (chosen == nullptr || !chosen->connected) {
        Say(kScreen,
            settings_.output.empty() || chosen == nullptr
                ? "no TV is connected: the display runs on and calls play; the picture comes "
                  "when a TV connects"
                : "no TV is connected to " + chosen->name +
                      ": the display runs on and calls play; the picture comes when it connects",
            step.lines);
        return step;
    }
    // This returns before mode and turn are compared, so a lit output whose TV is the same is left
    // alone even if its mode differs from the settings.
    if (!changed && chosen->lit) {
        return step;
    }
    // At the start a lit TV keeps the mode the X server chose for it (its preferred one, or
    // one set in xorg.conf), unless MODE says another.
    const std::string mode = first_look && chosen->lit && settings_.mode.empty()
                                 ? chosen->mode
                                 : ModeFor(*chosen, step.lines);
    if (mode.empty()) {
        Say(kScreen, "the TV on " + chosen->name + " offers no mode: it stays dark", step.lines);
        return step;
    }
    const Lighting wanted{chosen->name, mode, settings_.turn};
    // At the first look a lit TV may keep its mode and still fail this test because of its turn;
    // it is then set again with the same mode, turned.
    if (chosen->lit && chosen->mode == mode && chosen->turn == settings_.turn) {
        Say(kScreen, ShowingLine(wanted), step.lines);
    } else if (changed || rejected_ != wanted) {
        // What the server rejected is tried again only when the TV changes.
        step.light = wanted;
    }
    return step;
}

std::string TvModePolicy::ShowingLine(const Lighting& lighting) {
    return "the TV on " + lighting.output + " shows " + lighting.mode + TurnText(lighting.turn);
}

std::vector<std::string> TvModePolicy::Shown(const Lighting& lighting) {
    // A mode set is changed each time, even the one it had before it went dark.
    rejected_.reset();
    // Stored directly, not through Say, so the line is returned even when it equals the last one,
    // while a later Decide that finds the same picture stays quiet.
    said_[kScreen] = ShowingLine(lighting);
    return {said_[kScreen]};
}

std::vector<std::string> TvModePolicy::Rejected(const Lighting& lighting,
                                                const std::string& reason) {
    std::vector<std::string> lines;
    // Output, mode and turn are kept together: a request that differs in any of them is still
    // tried.
    rejected_ = lighting;
    Say(kScreen,
        "the TV on " + lighting.output + " cannot show " + lighting.mode + ": " + reason +
            "; it stays as it is",
        lines);
    return lines;
}

}  // namespace kiosk
