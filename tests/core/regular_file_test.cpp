// Files the engine did not write may be anything; only regular files are read, and nothing
// blocks on the open (this test would hang on the FIFO otherwise).

#include "core/regular_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/error.h"
#include "core/ini_file.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Binds a Unix socket at `path`; the socket stays in the file system after the close.
void MakeSocketFile(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(RegularFileTest, OnlyARegularFileIsOpened) {
  TempFolder folder;
  const std::string fifo = folder.path() + "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string link = folder.path() + "link.bmp";
  std::filesystem::create_symlink(fifo, link);
  const std::string socket = folder.path() + "s.gif";
  MakeSocketFile(socket);
  struct Case {
    std::string path;
    std::string refusal;  // empty for a file that opens
  };
  const std::vector<Case> cases = {
      {.path = folder.Write("picture.jpg", "12345"), .refusal = ""},
      {.path = fifo, .refusal = fifo + ": not a regular file (a FIFO)"},
      {.path = link, .refusal = link + ": not a regular file (a FIFO)"},
      {.path = "/dev/null", .refusal = "/dev/null: not a regular file (a character device)"},
      // A socket cannot even be opened.
      {.path = socket, .refusal = "Cannot open " + socket + ": No such device or address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      RegularFile file(c.path);
      EXPECT_EQ(c.refusal, "");
      char bytes[8];
      EXPECT_EQ(file.ReadUpTo(bytes, sizeof bytes), 5u);
      EXPECT_EQ(file.size(), 5);
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
  try {
    RegularFile file(folder.path());
    ADD_FAILURE() << "a folder was opened";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), EISDIR);
  }
}

TEST(RegularFileTest, SettingsFromAFifoReadAsEmpty) {
  TempFolder folder;
  const std::string fifo = folder.path() + "Options.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(IniFile::Load(fifo).Read("Duovex", "Difference").has_value());
}

}  // namespace
}  // namespace duovex::test
