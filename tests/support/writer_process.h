#pragma once

#include <sys/types.h>

#include <string>

namespace testing_support {

// A child process that holds a file open for writing until told to close it.
class WriterProcess {
  public:
    // Returns once the child has the file open.
    explicit WriterProcess(const std::string& path, const std::string& content = "");
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    // Writes the rest, closes the file and waits for the child to end.
    void Close();

  private:
    pid_t child_ = -1;
    int command_ = -1;
};

}  // namespace testing_support
