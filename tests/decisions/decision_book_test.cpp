/*
 * Checks how a DecisionBook tells decisions apart and numbers them. Adding, forgetting and merging
 * all work on one list and one counter, next_id, which moves forward even when the list shrinks.
 */
#include "decisions/decision_book.h"

#include <gtest/gtest.h>

#include "tests/decisions/decision_fixtures.h"

namespace duovex {
namespace {

using test::MakeDecision;

TEST(DecisionBook, TheSameDecisionIsKeptOnceWhateverTheOrderOfItsFiles) {
  DecisionBook book;
  const std::int64_t first = AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "12"));
  EXPECT_EQ(AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "21")), first);
  // Another kind over the same files is another decision.
  const std::int64_t keep = AddDecision(book, MakeDecision(DecisionKind::kKeepAll, "12"));
  EXPECT_NE(keep, first);
  // A file named twice is not the same as once: the multiset counts.
  EXPECT_NE(AddDecision(book, MakeDecision(DecisionKind::kKeepAll, "112")), keep);
  EXPECT_EQ(book.decisions.size(), 3u);
}

TEST(DecisionBook, ForgottenIdsAreNeverGivenAgain) {
  DecisionBook book;
  AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "12"));
  const std::int64_t second = AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "34"));
  EXPECT_TRUE(ForgetDecision(book, second));
  EXPECT_FALSE(ForgetDecision(book, second));
  // The ids run 1, 2, then 3 for "56", although 2 is free again. Forgetting all removes 1 and 3,
  // and the same decision as the first then gets 4, not its old id.
  EXPECT_GT(AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "56")), second);
  EXPECT_EQ(ForgetAllDecisions(book), 2u);
  EXPECT_TRUE(book.decisions.empty());
  EXPECT_EQ(AddDecision(book, MakeDecision(DecisionKind::kNotDuplicate, "12")), 4);
}

TEST(DecisionBook, AMergeAddsWhatIsNewUnderNewIdsAndCountsTheRest) {
  DecisionBook here;
  AddDecision(here, MakeDecision(DecisionKind::kNotDuplicate, "12"));
  DecisionBook there;
  there.next_id = 40;
  there.decisions = {MakeDecision(DecisionKind::kNotDuplicate, "21", 7),
                     MakeDecision(DecisionKind::kKeepAll, "345", 8),
                     MakeDecision(DecisionKind::kKeepAll, "543", 9)};
  // "21" matches the "12" already here. "345" is new and gets id 2 from this book's counter, not
  // its own 8. "543" then matches the "345" just added, so a merge also finds repeats within the
  // other book.
  const MergeCounts counts = MergeDecisions(here, there);
  EXPECT_EQ(counts.added, 1u);
  EXPECT_EQ(counts.known, 2u);
  ASSERT_EQ(here.decisions.size(), 2u);
  EXPECT_EQ(here.decisions[1].id, 2);
  EXPECT_EQ(here.decisions[1].files, there.decisions[1].files);
}

}  // namespace
}  // namespace duovex
