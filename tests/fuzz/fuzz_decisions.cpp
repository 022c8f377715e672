// Arbitrary bytes as a decisions file: the reader must take what it can and skip the rest,
// never crash, hang or throw. Whatever it takes must be written and read back to the same
// decisions, with no warning.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "decisions/decision_file.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

duovex::Decision Sample(duovex::DecisionKind kind, std::int64_t id, int files) {
  duovex::Decision decision;
  decision.id = id;
  decision.kind = kind;
  decision.time = "2027-01-01T12:00:00";
  for (int f = 0; f < files; ++f) {
    decision.files.push_back({.hash = std::string(32, static_cast<char>('a' + f)),
                              .size = 1000 + f,
                              .path = "/p/tab\there/" + std::to_string(f) + ".jpg"});
  }
  return decision;
}

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  duovex::DecisionBook book;
  book.next_id = 4;
  book.decisions = {Sample(duovex::DecisionKind::kNotDuplicate, 1, 2),
                    Sample(duovex::DecisionKind::kKeepAll, 3, 4)};
  const std::string good = duovex::DecisionsText(book);
  return {
      {"two_decisions", good},
      {"crlf", "duovex-decisions\t1\t2\r\n" + duovex::DecisionLine(book.decisions[0])},
      {"torn", good.substr(0, good.size() - 9)},
      {"newer", duovex::DecisionsHeader(2, 1) + duovex::DecisionLine(book.decisions[0])},
      {"empty", ""},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const duovex::DecisionsRead read = duovex::ParseDecisions(bytes, "fuzz");
  if (read.newer_version) return 0;
  const duovex::DecisionsRead again =
      duovex::ParseDecisions(duovex::DecisionsText(read.book), "again");
  if (!(again.book == read.book) || !again.warnings.empty()) std::abort();
  return 0;
}
