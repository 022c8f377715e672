/*
 * Edits a set of decisions in memory. Whether two decisions are the same is judged by what they
 * say, never by id, since each book numbers its own. Ids are taken from next_id, which removal
 * leaves alone, so a forgotten number is not given out again.
 */
#include "decisions/decision_book.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace duovex {

std::int64_t AddDecision(DecisionBook& book, Decision decision) {
  for (const Decision& known : book.decisions) {
    if (SameDecision(known, decision)) return known.id;
  }
  decision.id = book.next_id++;
  book.decisions.push_back(std::move(decision));
  return book.decisions.back().id;
}

bool ForgetDecision(DecisionBook& book, std::int64_t id) {
  const auto at = std::find_if(book.decisions.begin(), book.decisions.end(),
                               [id](const Decision& decision) { return decision.id == id; });
  if (at == book.decisions.end()) return false;
  book.decisions.erase(at);
  return true;
}

std::size_t ForgetAllDecisions(DecisionBook& book) {
  const std::size_t count = book.decisions.size();
  book.decisions.clear();
  return count;
}

// The pointer leads into the book's vector, so adding or forgetting a decision can leave it
// dangling; use it before the next change.
const Decision* FindDecision(const DecisionBook& book, std::int64_t id) {
  for (const Decision& decision : book.decisions) {
    if (decision.id == id) return &decision;
  }
  return nullptr;
}

MergeCounts MergeDecisions(DecisionBook& book, const DecisionBook& other) {
  // One key per decision, so a merge of two large files is not quadratic.
  std::unordered_set<std::string> known;
  for (const Decision& decision : book.decisions) known.insert(DecisionKey(decision));
  MergeCounts counts;
  for (const Decision& decision : other.decisions) {
    // New keys join the set too, so a decision that stands twice in `other` is added once and
    // counted as known the second time.
    if (!known.insert(DecisionKey(decision)).second) {
      ++counts.known;
      continue;
    }
    Decision added = decision;
    added.id = book.next_id++;
    book.decisions.push_back(std::move(added));
    ++counts.added;
  }
  return counts;
}

}  // namespace duovex
