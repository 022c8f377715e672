#pragma once
// Data/Decisions: the person's decisions, one line each, every line ending in a check value of
// its own text, so a damaged or hand-edited line is recognised and skipped while the others still
// apply. The file is written whole under a temporary name, flushed and renamed over the old one,
// so a kill leaves the old file or the new one, never a mix.
//
// Lines (fields separated by TAB; TAB, CR, LF and backslash in paths written as \t, \r, \n and
// \\; the last field is the XXH32 of everything before its TAB, 8 hex digits):
//   duovex-decisions VERSION NEXT_ID CHECK
//   ID KIND TIME SIZE HASH PATH [SIZE HASH PATH]... CHECK
// VERSION is 1; KIND is not-duplicate or keep-all; HASH the file's XXH3-128 in 32 lower-case hex
// digits; PATH where the file was last seen.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decisions/decision.h"

namespace duovex {

inline constexpr int kDecisionsVersion = 1;

struct DecisionsRead {
  DecisionBook book;
  // One warning naming the file when lines were damaged (how many, and the first one's number).
  std::vector<std::string> warnings;
  // The file was written by a later version: nothing of it is applied, and it must not be
  // written over (WriteDecisions refuses), so its entries survive.
  bool newer_version = false;
};

// One decision line as read, its texts pointing into the line: valid only during the call that
// is given it. The path is still escaped (core/tab_field.h), and known to unescape.
struct DecisionLineView {
  std::int64_t id = 0;
  DecisionKind kind = DecisionKind::kNotDuplicate;
  std::string_view time;
  struct File {
    std::string_view hash;
    std::int64_t size = 0;
    std::string_view escaped_path;
  };
  std::vector<File> files;
};
using DecisionVisitor = std::function<void(const DecisionLineView&)>;

struct DecisionsScan {
  std::int64_t next_id = 1;
  std::vector<std::string> warnings;  // as DecisionsRead's
  bool newer_version = false;         // then no line was visited
};

// Every undamaged decision line in file order, without building the decisions: a run only
// needs their kinds, hashes and sizes. A missing file visits nothing; IoError as ReadDecisions.
DecisionsScan ScanDecisions(std::string_view text, const std::string& name,
                            const DecisionVisitor& visit);
DecisionsScan ScanDecisionsFile(const std::string& path, const DecisionVisitor& visit);

// The content of a decisions file. `name` names it in the warning.
DecisionsRead ParseDecisions(std::string_view text, const std::string& name);
// A missing file reads as empty; one that cannot be opened or read throws IoError (FormatError
// when it is not a regular file).
DecisionsRead ReadDecisions(const std::string& path);

std::string DecisionsText(const DecisionBook& book);
// Temporary name, flush, rename. Throws IoError.
void WriteDecisions(const std::string& path, const DecisionBook& book);

// One decision's line and the header line, line breaks included (exposed for the tests that
// damage files or write other versions').
std::string DecisionLine(const Decision& decision);
std::string DecisionsHeader(int version, std::int64_t next_id);

}  // namespace duovex
