#pragma once

namespace testing_support {

// How many of a simulation's seeds run in this build: all of them, or a fifth under the
// sanitizers, where each step costs some ten times as much (the sanitizer builds run the same
// sequences, only fewer of them).
constexpr int SeedsToRun(int seeds) {
#ifdef INFOSCREEN_TESTS_SANITIZED
    return seeds / 5;
#else
    return seeds;
#endif
}

}  // namespace testing_support
