#include "kiosk/kiosk_session.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "kiosk/session_pace.h"
#include "platform/screen/x_outputs.h"
#include "platform/system/child_process.h"
#include "platform/system/log.h"
#include "platform/system/readiness.h"

namespace kiosk {

namespace {

using Clock = SessionPace::Clock;
using std::chrono::milliseconds;

// A display that does not end this long after SIGTERM is killed (it normally takes well under
// a second; the service gives it ten).
constexpr int kStopMilliseconds = 8000;

bool AnyLit(const std::vector<platform::OutputState>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const auto& output) { return output.lit; });
}

void SayAll(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        platform::LogLine(line);
    }
}

void Apply(TvModePolicy& policy, platform::XOutputs& outputs, const TvModePolicy::Step& step) {
    SayAll(step.lines);
    if (!step.light) {
        return;
    }
    try {
        outputs.Light(step.light->output, step.light->mode, step.light->turn);
        SayAll(policy.Shown(*step.light));
    } catch (const std::exception& error) {
        SayAll(policy.Rejected(*step.light, error.what()));
    }
}

// The session's status when the signals that came end it: the display's own end, or a stop
// asked of the session, which the display is asked to make too.
std::optional<int> Ending(platform::ChildProcess& child) {
    const platform::ChildProcess::Signals signals = child.TakeSignals();
    if (signals.stop_asked) {
        child.Stop(kStopMilliseconds);
        return child.ExitStatus();
    }
    if (signals.child_ended) {
        return child.ExitStatus();
    }
    return std::nullopt;
}

}  // namespace

KioskSession::KioskSession(TvSettings settings, std::string display,
                           std::vector<std::string> program)
    : settings_(std::move(settings)), display_(std::move(display)), program_(std::move(program)) {}

int KioskSession::Run() {
    platform::ChildProcess child;
    std::unique_ptr<platform::XOutputs> outputs;
    try {
        outputs = std::make_unique<platform::XOutputs>(display_);
    } catch (const std::exception& error) {
        platform::LogLine(std::string(error.what()) + ": the TV's mode is left as it is");
        return RunAlone(child);
    }
    TvModePolicy policy(settings_);
    Apply(policy, *outputs, policy.Decide(outputs->Read(true)));

    child.Start(program_);
    SessionPace pace(Clock::now());
    pixels::Size laid_out_for = outputs->ScreenSize();
    while (true) {
        // Notices read into Xlib's queue by the last round trip never make the socket
        // readable: they are taken without sleeping.
        const bool queued = outputs->QueuedChanges();
        const std::optional<Clock::time_point> due = queued ? Clock::now() : pace.Due();
        const platform::Readiness ready = platform::WaitForEither(
            child.SignalFd(), outputs->EventFd(),
            due ? std::optional<milliseconds>(
                      std::max(milliseconds(0),
                               std::chrono::duration_cast<milliseconds>(*due - Clock::now())))
                : std::nullopt);
        if (ready.first) {
            if (const std::optional<int> status = Ending(child)) {
                return *status;
            }
        }
        if ((ready.second || queued) && outputs->TakeChanges()) {
            pace.Noticed(Clock::now());
        }
        if (pace.LookDue(Clock::now())) {
            Apply(policy, *outputs, policy.Decide(outputs->Read(false)));
            // Lighting the TV sends notices of its own; they find nothing more to do.
            const pixels::Size size = outputs->ScreenSize();
            pace.Looked(AnyLit(outputs->Read(false)) && size.width > 0 && size != laid_out_for);
        }
        if (pace.RestartDue(Clock::now())) {
            if (!StartAgain(child, laid_out_for, outputs->ScreenSize())) {
                return child.ExitStatus();  // the session was stopped meanwhile
            }
            pace.Restarted(Clock::now());
        }
    }
}

bool KioskSession::StartAgain(platform::ChildProcess& child, pixels::Size& laid_out_for,
                              pixels::Size size) {
    platform::LogLine("the screen is " + pixels::SizeText(size) +
                      ", the display was laid out for " + pixels::SizeText(laid_out_for) +
                      ": it starts again for it");
    child.Stop(kStopMilliseconds);
    if (child.TakeSignals().stop_asked) {
        return false;
    }
    child.Start(program_);
    laid_out_for = size;
    return true;
}

int KioskSession::RunAlone(platform::ChildProcess& child) {
    child.Start(program_);
    while (true) {
        if (platform::WaitForEither(child.SignalFd(), -1, std::nullopt).first) {
            if (const std::optional<int> status = Ending(child)) {
                return *status;
            }
        }
    }
}

}  // namespace kiosk
