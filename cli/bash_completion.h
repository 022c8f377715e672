#pragma once
// The bash completion of duovex-cli (its commands, each command's options, folders after a
// folder option, the choices of --format), made from the command and option tables at build
// time. It uses nothing but bash's own compgen, so it works without the bash-completion package.

#include <string>

namespace duovex::cli {

std::string BashCompletion();

}  // namespace duovex::cli
