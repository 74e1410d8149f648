// The recording rounds the entry windows share: an operation called again with every answer
// collected until it asks no more, the rounds ended when a question goes unanswered or they run
// out; and the removal of one clicked grid row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "ui/item_lines/account_lines_part.h"
#include "ui/item_lines/document_window_parts.h"

namespace {

// An operation as a recording is one: it asks about the name until answered, then about the
// balance, and saves when both were answered yes (refusing when either was no).
LOperationOutcome RecordAsking(const LAnswers& answers, int& calls) {
  ++calls;
  if (answers.Get(LQuestion::kChangeCustomerName) == LAnswer::kUnasked)
    return LOperationOutcome::Ask(LQuestion::kChangeCustomerName, "Change the name?", "Change Customer Name",
                                  "Continue", "Cancel");
  if (answers.Get(LQuestion::kCustomerBalanceUpdate) == LAnswer::kUnasked)
    return LOperationOutcome::Ask(LQuestion::kCustomerBalanceUpdate, "Update the balance?", "Customer Balance Update",
                                  "Save", "Discard");
  if (!answers.IsYes(LQuestion::kChangeCustomerName) || !answers.IsYes(LQuestion::kCustomerBalanceUpdate))
    return LOperationOutcome::Refused(108, "Customer", "Not changed");
  return LOperationOutcome::Saved();
}

TEST(RecordRoundsTest, TheOperationRunsAgainWithEachAnswerUntilItAsksNoMore) {
  struct Case {
    const char* name;
    int rounds;
    bool yes;                // the answer given to every question
    int stopAtQuestion;      // the question (1 or 2) the user closes unanswered; 0: none
    LOutcomeKind kind;       // the outcome returned
    LQuestion question;      // its question (none but for a question)
    int calls, asked;
  };
  const Case kCases[] = {
      {"both answered yes", 8, true, 0, LOutcomeKind::kSaved, LQuestion::kNone, 3, 2},
      {"an answer no", 8, false, 0, LOutcomeKind::kRefused, LQuestion::kNone, 3, 2},
      {"the second question closed", 8, true, 2, LOutcomeKind::kQuestion, LQuestion::kCustomerBalanceUpdate, 2, 2},
      {"the first question closed", 8, true, 1, LOutcomeKind::kQuestion, LQuestion::kChangeCustomerName, 1, 1},
      {"the rounds run out", 2, true, 0, LOutcomeKind::kQuestion, LQuestion::kCustomerBalanceUpdate, 2, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LAnswers answers;
    int calls = 0, asked = 0;
    const LOperationOutcome outcome = LRecordAnswering(
        c.rounds, [&] { return RecordAsking(answers, calls); },
        [&](const LOperationOutcome& question) {
          ++asked;
          if (asked == c.stopAtQuestion) return false;
          answers.Set(question.question, c.yes);
          return true;
        });
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.question, c.question);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(RecordRoundsTest, AClickRemovesItsRowOnlyInTheDeleteColumnAndWithinTheRows) {
  struct Case {
    int row, column;
    bool removed;
    std::vector<std::string> left;
  };
  const Case kCases[] = {
      {1, 0, true, {"a", "c"}},         {0, 0, true, {"b", "c"}},   {2, 0, true, {"a", "b"}},
      {1, 3, false, {"a", "b", "c"}},  {3, 0, false, {"a", "b", "c"}}, {-1, 0, false, {"a", "b", "c"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
    std::vector<std::string> rows = {"a", "b", "c"};
    EXPECT_EQ(LEraseClickedRow(c.row, c.column, 0, rows), c.removed);
    EXPECT_EQ(rows, c.left);
  }
}

}  // namespace
