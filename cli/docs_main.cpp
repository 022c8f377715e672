// duovex-cli-docs: writes the manual page or the bash completion of duovex-cli during the
// build, from the same tables as the program's --help. Not installed.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/bash_completion.h"
#include "cli/man_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: duovex-cli-docs man|bash-completion OUTPUT\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  std::string text;
  if (kind == "man") {
    text = duovex::cli::ManPage(DUOVEX_VERSION);
  } else if (kind == "bash-completion") {
    text = duovex::cli::BashCompletion();
  } else {
    std::fprintf(stderr, "duovex-cli-docs: unknown kind '%s'\n", argv[1]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
