// duovex-cli: the headless front end on the same engine as the desktop program.

#include <cstdio>
#include <cstring>

namespace {

const char* kUsage =
    "Usage: duovex-cli COMMAND [OPTIONS]\n"
    "Finds duplicate and visually similar images.\n"
    "\n"
    "Commands:\n"
    "  scan          collect, fingerprint and compare the folders, print the pairs\n"
    "  load FILE     print the pairs of a results file\n"
    "  optimize-db   drop database entries of files that no longer exist\n"
    "  fingerprint   print the fingerprint of image files\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
