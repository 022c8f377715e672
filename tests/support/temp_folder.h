#pragma once
// A fresh temporary folder per test, removed with everything in it afterwards.

#include <string>
#include <string_view>

namespace duovex::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path with a trailing separator.
  const std::string& path() const { return path_; }
  // path() + relative; parent folders are created.
  std::string Write(std::string_view relative, std::string_view bytes) const;
  std::string MakeFolder(std::string_view relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace duovex::test
