#pragma once

#include <string_view>

namespace platform {

// One line on standard error, prefixed with the program's name. Never fails: a standard error
// that is closed or a pipe whose reader went away loses the line quietly.
void LogLine(std::string_view text);

// A failure that is retried: its line is logged once, and again only after a success between.
class RetriedFailure {
  public:
    void Failed(std::string_view line) {
        if (!said_) {
            said_ = true;
            LogLine(line);
        }
    }
    void Succeeded() { said_ = false; }

  private:
    bool said_ = false;
};

}  // namespace platform
