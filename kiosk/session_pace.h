#pragma once

#include <chrono>
#include <optional>

namespace kiosk {

// When the kiosk session looks at the outputs and starts the display again: the decisions of
// its loop, with time passed in (nothing here reads a clock or talks to X).
//  - A TV that is plugged in or switched on sends several notices in a row: the outputs are
//    looked at once the notices have been quiet kQuietBeforeLook, or kLongestWait after the
//    first at the latest (an output that flaps without end).
//  - A check of the outputs that finds the screen lit at a size other than the display's is a
//  restart to make,
//    never sooner than kRestartGap after the display's last start.
class SessionPace {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kQuietBeforeLook{500};
    static constexpr std::chrono::milliseconds kLongestWait{10000};
    static constexpr std::chrono::milliseconds kRestartGap{10000};

    // The display was started at `started`.
    explicit SessionPace(Clock::time_point started) : started_(started) {}

    // A notice of a change of an output, a CRTC or the screen came at `now`.
    void Noticed(Clock::time_point now);
    // The next moment something is due (a read of the outputs or a restart); none: only an event
    // wakes.
    std::optional<Clock::time_point> Due() const;
    // True when the outputs are to be looked at now.
    bool LookDue(Clock::time_point now) const;
    // The outputs were looked at: `restart_wanted` when the screen is lit at another size
    // than the display's. A check that wants none cancels one still waiting for its gap.
    void Looked(bool restart_wanted);
    // True when the display is to be started again now.
    bool RestartDue(Clock::time_point now) const;
    // The display was started again at `now`.
    void Restarted(Clock::time_point now);

  private:
    Clock::time_point started_;
    std::optional<Clock::time_point> first_notice_;  // of those not yet looked at
    Clock::time_point last_notice_;
    bool restart_wanted_ = false;
};

}  // namespace kiosk
