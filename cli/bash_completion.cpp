/*
 * Builds one bash script as a string, partly from fixed text and partly from CommandTable() and
 * OptionTable(), so a new table row reaches the completion without a change here. The script first
 * settles the first word, then looks at the word before the cursor to complete an option's value,
 * and last offers the options or operands of the command in word 1. The helpers return pieces of
 * that script, either case patterns, word lists or whole branches, and BashCompletion() joins them
 * in the order bash must run them.
 */
#include "cli/bash_completion.h"

#include <string_view>

#include "cli/arguments.h"

namespace duovex::cli {
namespace {

// Option names joined by '|', as a case pattern.
std::string Pattern(ValueKind kind) {
  // Stays empty when the tables hold no option of this kind; callers must test for that before
  // they write a branch.
  std::string pattern;
  for (const OptionSpec& option : OptionTable()) {
    if (KindOf(option.value_name) != kind) continue;
    if (!pattern.empty()) pattern += '|';
    pattern += option.name;
  }
  return pattern;
}

// compgen -W splits its list at blanks, so "lines|tsv|json" has to become "lines tsv json".
std::string Words(std::string_view choices) {
  std::string words(choices);
  for (char& c : words) {
    if (c == '|') c = ' ';
  }
  return words;
}

// A case branch that completes the value of the options of pattern with compgen -d or -f.
void AppendPathCase(std::string& out, const std::string& pattern, std::string_view flag) {
  // A branch with nothing before its ")" is a bash syntax error and would break the whole script.
  if (pattern.empty()) return;
  out += "        " + pattern +
         ")\n"
         "            compopt -o filenames 2>/dev/null\n"
         "            COMPREPLY=($(compgen " +
         std::string(flag) +
         " -- \"$cur\"))\n"
         "            return ;;\n";
}

// "files", or for operands that start with one of a few words ("list|forget ID|export FILE")
// those words, quoted for the script: 'words:list forget export'.
std::string OperandWords(std::string_view operands) {
  // Operands without a '|', such as "FILE...", are completed as file names.
  if (operands.find('|') == std::string_view::npos) return "files";
  std::string words;
  for (std::string_view rest = operands; !rest.empty();) {
    // "list|forget ID|export FILE" is cut at each bar, and each piece again at its first blank,
    // giving list, forget and export. The last piece has no bar: substr(0, npos) takes all of it,
    // and rest becomes empty, which ends the loop.
    const std::size_t bar = rest.find('|');
    const std::string_view choice = rest.substr(0, bar);
    if (!words.empty()) words += ' ';
    words += choice.substr(0, choice.find(' '));
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  // The single quotes keep the blanks inside one shell assignment; the "words:" prefix is what the
  // script tests for and strips later.
  return "'words:" + words + "'";
}

}  // namespace

std::string BashCompletion() {
  std::string out =
      "# bash completion for duovex-cli\n"
      "_duovex_cli()\n"
      "{\n"
      "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "    COMPREPLY=()\n"
      "    if (( COMP_CWORD == 1 )); then\n"
      "        COMPREPLY=($(compgen -W '";
  // The blank after each name also separates the last one from the "--help" that follows.
  for (const CommandSpec& command : CommandTable()) out += std::string(command.name) + " ";
  out +=
      "--help --version' -- \"$cur\"))\n"
      "        return\n"
      "    fi\n"
      "    # --option=value: bash splits the word at the equals sign.\n"
      "    if [[ $cur == = ]]; then\n"
      "        prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "        cur=\n"
      "    elif [[ $prev == = ]] && (( COMP_CWORD > 2 )); then\n"
      "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "    fi\n"
      "    case $prev in\n";
  // The value branches return from the function, so after an option that wants a value neither
  // options nor operands are offered.
  AppendPathCase(out, Pattern(ValueKind::kFolder), "-d");
  AppendPathCase(out, Pattern(ValueKind::kFile), "-f");
  for (const OptionSpec& option : OptionTable()) {
    if (KindOf(option.value_name) != ValueKind::kChoice) continue;
    out += "        " + std::string(option.name) + ")\n            COMPREPLY=($(compgen -W '" +
           Words(option.value_name) + "' -- \"$cur\"))\n            return ;;\n";
  }
  // A number can't be suggested. The branch returns with COMPREPLY empty; without it the word
  // would fall through to file names.
  const std::string numbers = Pattern(ValueKind::kNumber);
  if (!numbers.empty()) out += "        " + numbers + ")\n            return ;;\n";
  out +=
      "    esac\n"
      "    local options operands\n"
      "    case ${COMP_WORDS[1]} in\n";
  // One branch per command sets two shell variables: the options whose mask includes the command,
  // and operands, which is "no", "files" or a words: list.
  for (const CommandSpec& command : CommandTable()) {
    out += "        " + std::string(command.name) + ") options='";
    for (const OptionSpec& option : OptionTable()) {
      if (option.AppliesTo(command.command)) out += std::string(option.name) + " ";
    }
    out += "--help'; operands=";
    out += command.operands.empty() ? "no" : OperandWords(command.operands);
    out += " ;;\n";
  }
  // A word that starts with '-' gets options whatever the operands are. The words: list serves
  // word 2 alone; later words of such a command reach the last test and get file names, as "export
  // FILE" needs.
  out +=
      "        *) return ;;\n"
      "    esac\n"
      "    if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "    elif [[ $operands == words:* ]] && (( COMP_CWORD == 2 )); then\n"
      "        COMPREPLY=($(compgen -W \"${operands#words:}\" -- \"$cur\"))\n"
      "    elif [[ $operands != no ]]; then\n"
      "        compopt -o filenames 2>/dev/null\n"
      "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "    fi\n"
      "}\n"
      "complete -F _duovex_cli duovex-cli\n";
  return out;
}

}  // namespace duovex::cli
