#pragma once

#include <string>

namespace testing_support {

// A fresh folder that is the current directory while the object lives; removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
};

// Writes a file whole (creating folders on the way).
void WriteFile(const std::string& path, const std::string& content);
// A queue program's safe hand-off: a temporary file in the same folder, renamed over the path.
void ReplaceFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

}  // namespace testing_support
