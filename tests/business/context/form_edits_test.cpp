// The form base a form carries (its text read back, refused when damaged or of another record) and
// the merge of a save: unchanged fields take the stored text, a field both changed is named.
#include "business/context/form_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "tests/support/form_sheet.h"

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

// One row per binding kind of a bound table: a field changed by another save alone is taken over,
// a field changed by this form alone is kept, and a field both changed differently is named.
TEST(FormEdits, EveryBindingKindMergesAndConflictsByItsField) {
  using S = LTestSheet;
  const struct {
    const char* field;
    std::function<void(S&, int)> set;  // the member to its variant 1 or 2
  } kinds[] = {
      {"Name", [](S& s, int v) { s.name = v == 1 ? "Ann" : "Bea"; }},
      {"Code", [](S& s, int v) { s.code = v == 1 ? "W1" : "W2"; }},
      {"Price", [](S& s, int v) { s.price = v == 1 ? "1.00" : "2.00"; }},
      {"Date", [](S& s, int v) { s.date = v == 1 ? "2026-01-01" : "2026-02-02"; }},
      {"Terms", [](S& s, int v) { s.terms = v == 1 ? 1 : 2, s.days = v == 1 ? 0 : 14; }},
      {"Terms", [](S& s, int v) { s.days = v == 1 ? 7 : 21; }},
      {"Account", [](S& s, int v) { s.account = v == 1 ? "Bank" : "Cash"; }},
      // A flag has one other value: both saves set it, which is no conflict.
      {"Active", [](S& s, int) { s.active = true; }},
      {"Notes", [](S& s, int v) { s.notes = v == 1 ? "one\nline" : "two"; }},
      {"Tier", [](S& s, int v) { s.tier = v == 1 ? 1 : 3; }},
      {"Regions", [](S& s, int v) { s.regions = v == 1 ? std::vector<std::string>{"South", "West"}
                                                       : std::vector<std::string>{"West", "South", ""}; }},
  };
  S opened;
  opened.name = "Acme";
  opened.code = "W0";
  opened.price = "0.50";
  opened.date = "2025-12-31";
  opened.terms = 2;
  opened.days = 30;
  opened.account = "Till";
  opened.active = false;
  opened.notes = "none";
  opened.tier = 2;
  opened.regions = {"West"};
  LFormBase base;
  LRememberForm(LTestSheetFields(), "K", opened, opened, base);
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.field);
    S stored = opened, edited = opened;
    kind.set(stored, 1);
    edited.key = "mine";  // not on the form: never merged
    S merged = edited;
    LFormConflict conflict = LMergeFormEdits(LTestSheetFields(), base, stored, merged);
    EXPECT_TRUE(conflict.IsEmpty());
    std::string want, got;
    for (const auto& field : LTestSheetFields()) {
      field.text(stored, want);
      field.text(merged, got);
      EXPECT_EQ(got, want) << field.name;
    }
    EXPECT_STREQ(merged.key.c_str(), "mine");

    S mine = opened;
    kind.set(mine, 2);
    merged = mine;
    conflict = LMergeFormEdits(LTestSheetFields(), base, opened, merged);
    EXPECT_TRUE(conflict.IsEmpty());
    EXPECT_EQ(conflict.changed, 1);

    merged = mine;
    conflict = LMergeFormEdits(LTestSheetFields(), base, stored, merged);
    std::string theirs, ours;
    for (const auto& field : LTestSheetFields())
      if (std::string(field.name) == kind.field) field.text(stored, theirs), field.text(mine, ours);
    EXPECT_EQ(conflict.fields, theirs == ours ? std::vector<std::string>{} : std::vector<std::string>{kind.field});
  }
}

// A list's text reads back item by item, an empty item and one left open included.
TEST(FormEdits, AListOfTextsReadsBackAsItsItems) {
  using List = std::vector<std::string>;
  for (const List& items : {List{}, List{"North"}, List{"", "South", ""}}) {
    std::string text;
    LAppendFormText(text, items);
    List read{"stale"};
    LReadFormText(text, read);
    EXPECT_EQ(read, items) << text;
  }
  List read;
  LReadFormText("North\x1eSouth", read);
  EXPECT_EQ(read, (List{"North", "South"}));
}

// A table's layout against its values type: complete when every member is covered once (the
// padding between members is no member); a member left out or counted twice is found.
TEST(FormEdits, ALayoutFindsAMemberTheTableLeavesOutOrCountsTwice) {
  using S = LTestSheet;
  EXPECT_TRUE(LFormLayoutFaults(LFormLayoutOf<S>("LTestSheet", LTestSheetFields(), {LFormSpanOf(&S::key)})).empty());
  EXPECT_FALSE(LFormLayoutFaults(LFormLayoutOf<S>("LTestSheet", LTestSheetFields(), {})).empty());
  std::vector<LFormField<S>> withoutActive;
  for (const auto& field : LTestSheetFields())
    if (std::string(field.name) != "Active") withoutActive.push_back(field);
  EXPECT_FALSE(LFormLayoutFaults(LFormLayoutOf<S>("LTestSheet", withoutActive, {LFormSpanOf(&S::key)})).empty());
  EXPECT_FALSE(LFormLayoutFaults(
                   LFormLayoutOf<S>("LTestSheet", LTestSheetFields(), {LFormSpanOf(&S::key), LFormSpanOf(&S::days)}))
                   .empty());
}

// A sheet of pages: the layout of the sheet counts each page as one member, and each page's own
// layout finds a page member the table leaves out; a control that only views a member on the page
// adds nothing to the field's text.
struct Page {
  LShortString name;
  bool active = true;
  int32_t terms = 2;
};
struct Sheet {
  Page page;
  bool opened = false;
  LFormBase formBase;
};

TEST(FormEdits, ASheetOfPagesIsCheckedPageByPage) {
  using B = LFormBinding;
  const std::vector<LFormField<Sheet>> fields = {
      LFormBound<Sheet>("Name", {LFormBind(B::kTrimmedText, 1, &Sheet::page, &Page::name)}),
      LFormBound<Sheet>("Terms", {LFormByPlace(LFormBind(B::kChoice, 2, &Sheet::page, &Page::terms), {1, 2}, 1),
                                  LFormPageView<Sheet>(
                                      B::kChoice, 3, [](const Sheet& s, std::string& out) { out = s.page.terms == 1 ? "COD" : "Days"; },
                                      [](Sheet& s, std::string_view text) { s.page.terms = text == "COD" ? 1 : 2; })})};
  const std::vector<LFormSpan> notShown = {LFormSpanOf(&Sheet::opened), LFormSpanOf(&Sheet::formBase)};
  EXPECT_TRUE(LFormLayoutFaults(LFormOuterLayoutOf<Sheet>("Sheet", {LFormSpanOf(&Sheet::page)}, notShown)).empty());
  EXPECT_FALSE(LFormLayoutFaults(LFormOuterLayoutOf<Sheet>("Sheet", {LFormSpanOf(&Sheet::page)}, {})).empty());
  EXPECT_FALSE(LFormLayoutFaults(LFormPartLayoutOf("Page", fields, &Sheet::page, notShown)).empty());
  std::vector<LFormField<Sheet>> all = fields;
  all.push_back(LFormBound<Sheet>("Active", {LFormBind(B::kCheck, 4, &Sheet::page, &Page::active)}));
  EXPECT_EQ(LFormLayoutFaults(LFormPartLayoutOf("Page", all, &Sheet::page, notShown)), std::vector<std::string>{});

  Sheet sheet;
  sheet.page.name = "Acme";
  sheet.page.terms = 1;
  std::string text;
  all[1].text(sheet, text);
  EXPECT_EQ(text, "1\x1f");  // the member once: the page view adds nothing
  all[1].controls[0].show(sheet, text);
  EXPECT_EQ(text, "0");
  all[1].controls[1].show(sheet, text);
  EXPECT_EQ(text, "COD");
  all[1].controls[1].read(sheet, "Days");
  EXPECT_EQ(sheet.page.terms, 2);
  all[1].controls[0].read(sheet, "7");  // a place the list lacks reads as the fallback's
  EXPECT_EQ(sheet.page.terms, 2);
}

}  // namespace
