#pragma once
// The manual page duovex-cli(1), in roff, made from the command and option tables at build time.

#include <string>
#include <string_view>

namespace duovex::cli {

std::string ManPage(std::string_view version);

}  // namespace duovex::cli
