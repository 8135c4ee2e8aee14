/*
 * Turns the times its caller passes in into the moments for a look and a restart. After acting,
 * the caller must report through Looked or Restarted, or the same moment stays due.
 */
#include "kiosk/session_pace.h"

#include <algorithm>

namespace kiosk {

void SessionPace::Noticed(Clock::time_point now) {
    last_notice_ = now;
    if (!first_notice_) {
        first_notice_ = now;
    }
}

std::optional<SessionPace::Clock::time_point> SessionPace::Due() const {
    std::optional<Clock::time_point> due;
    if (first_notice_) {
        // With notices at 0 s and then each 0.4 s, the quiet time never runs out, so the look
        // falls due at 10 s.
        due = std::min(last_notice_ + kQuietBeforeLook, *first_notice_ + kLongestWait);
    }
    if (restart_wanted_) {
        const Clock::time_point restart_at = started_ + kRestartGap;
        due = due ? std::min(*due, restart_at) : restart_at;
    }
    return due;
}

bool SessionPace::LookDue(Clock::time_point now) const {
    return first_notice_ &&
           (now >= last_notice_ + kQuietBeforeLook || now >= *first_notice_ + kLongestWait);
}

void SessionPace::Looked(bool restart_wanted) {
    first_notice_.reset();
    restart_wanted_ = restart_wanted;
}

bool SessionPace::RestartDue(Clock::time_point now) const {
    return restart_wanted_ && now >= started_ + kRestartGap;
}

void SessionPace::Restarted(Clock::time_point now) {
    restart_wanted_ = false;
    started_ = now;
}

}  // namespace kiosk
