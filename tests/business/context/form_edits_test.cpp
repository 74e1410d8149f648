// The form base a form carries (its text read back, refused when damaged or of another record) and
// the merge of a save: unchanged fields take the stored text, a field both changed is named.
#include "business/context/form_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Values {
  LShortString name;
  LLongString address;
  int32_t days = 30;
};

std::vector<LFormField<Values>> Fields() {
  return {LFormMembers("Name", &Values::name), LFormMembers("Address", &Values::address),
          LFormMembers("Days", &Values::days)};
}

Values Make(const char* name, const char* address, int days) {
  Values v;
  v.name = name;
  v.address = address;
  v.days = days;
  return v;
}

TEST(FormEdits, TheBaseTextReadsBackOnlyForItsRecordAndWhole) {
  const Values opened = Make("Acme", "Main Street\nKinsale", 30);
  LFormBase base;
  LRememberForm(Fields(), "Acme", opened, opened, base);
  const std::string text = base.Text();
  LFormBase read;
  ASSERT_TRUE(LFormBase::FromText(text.c_str(), "Acme", read));
  EXPECT_TRUE(read.IsFor("Acme"));
  // A browser sends the text box back with CR LF: the same text.
  std::string sent;
  Fields()[1].text(Make("Acme", "Main Street\r\nKinsale", 30), sent);
  EXPECT_TRUE(read.WasShown("Address", sent));
  std::string damaged = text;
  damaged[5] = damaged[5] == 'a' ? 'b' : 'a';
  for (const auto& [line, key] : {std::pair{text, "Other"}, {damaged, "Acme"}, {std::string(""), "Acme"},
                                  {std::string("f1|"), "Acme"}}) {
    EXPECT_FALSE(LFormBase::FromText(line.c_str(), key, read)) << line;
    EXPECT_TRUE(read.IsEmpty());
  }
}

TEST(FormEdits, AMergeKeepsOtherSavesAndNamesTheFieldsBothChanged) {
  const Values opened = Make("Acme", "Main Street\nKinsale", 30);
  LFormBase base;
  LRememberForm(Fields(), "Acme", opened, opened, base);
  const struct {
    Values stored, edited;
    std::vector<std::string> conflicts;
    Values merged;
    int changed;
  } cases[] = {
      // Another save changed the days, this form the address: both stay.
      {Make("Acme", "Main Street\nKinsale", 60), Make("Acme", "Dock 4\r\nCork", 30), {}, Make("Acme", "Dock 4\r\nCork", 60), 1},
      // Both changed the address differently: refused, naming it.
      {Make("Acme", "Quay\nCobh", 30), Make("Acme", "Dock 4", 30), {"Address"}, Make("Acme", "Dock 4", 30), 1},
      // Both changed it to the same text: no conflict.
      {Make("Acme", "Dock 4", 30), Make("Acme", "Dock 4", 30), {}, Make("Acme", "Dock 4", 30), 1},
      // Nothing changed by the form: the stored record as it is now.
      {Make("Acme", "Quay\nCobh", 45), Make("Acme", "Main Street\r\nKinsale", 30), {}, Make("Acme", "Quay\nCobh", 45), 0},
  };
  for (const auto& c : cases) {
    Values edited = c.edited;
    const LFormConflict conflict = LMergeFormEdits(Fields(), base, c.stored, edited);
    EXPECT_EQ(conflict.fields, c.conflicts);
    EXPECT_EQ(conflict.changed, c.changed);
    EXPECT_STREQ(edited.address.c_str(), c.merged.address.c_str());
    EXPECT_EQ(edited.days, c.merged.days);
  }
  LFormConflict both;
  both.fields = {"Items", "Comments"};
  EXPECT_STREQ(LFormConflictOutcome(both, "invoice").message.c_str(),
               "Another user changed the Items and Comments of this invoice since you opened it. Nothing was saved: "
               "open the invoice again to see their changes.");
}

}  // namespace
