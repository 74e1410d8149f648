#pragma once
// A form's values with one member of every binding kind and its field table, for the tests of
// the field table's merge, a page's read and write and a window's gather and fill. The "Terms"
// field is a group of two controls, as a document's terms with their days.
//
// Header-only, free of the test framework.

#include <cstdint>
#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "foundation/text/string.h"

struct LTestSheet {
  LShortString name;     // kText
  LShortString code;     // kTrimmedText
  LShortString price;    // kMoney, a money text
  LShortString date;     // kDate
  int32_t terms = 2;     // kChoice by place: 1 COD, 2 in days
  int32_t days = 30;     // kQuantity
  LShortString account;  // kChoice by text
  bool active = false;   // kCheck
  LLongString notes;     // kMultiLine
  int32_t tier = 2;      // kRadio: 1 gold, 2 silver, 3 bronze; none chosen reads as bronze
  std::vector<std::string> regions;  // kCheckList of the form's regions
  LShortString key;      // not on the form
};

enum : int {
  kLTestName = 101,
  kLTestCode = 102,
  kLTestPrice = 103,
  kLTestDate = 104,
  kLTestTerms = 105,
  kLTestDays = 106,
  kLTestAccount = 110,
  kLTestActive = 108,
  kLTestNotes = 109,
  kLTestTier = 111,     // the buttons 111 to 113
  kLTestRegions = 120,  // the window's list; the page's boxes from 120 up
  // The page's field of the name has another ID than the window's control.
  kLTestNameOnPage = 201,
};

inline const std::vector<LFormField<LTestSheet>>& LTestSheetFields() {
  using S = LTestSheet;
  using B = LFormBinding;
  static const std::vector<LFormField<S>> fields = {
      LFormBound<S>("Name", {LFormBind(B::kText, kLTestName, &S::name).OnPage(kLTestNameOnPage)}),
      LFormBound<S>("Code", {LFormBind(B::kTrimmedText, kLTestCode, &S::code)}),
      LFormBound<S>("Price", {LFormBind(B::kMoney, kLTestPrice, &S::price)}),
      LFormBound<S>("Date", {LFormBind(B::kDate, kLTestDate, &S::date)}),
      LFormBound<S>("Terms", {LFormChoiceOf(kLTestTerms, &S::terms, {1, 2}, 1), LFormBind(B::kQuantity, kLTestDays, &S::days)}),
      LFormBound<S>("Account", {LFormBind(B::kChoice, kLTestAccount, &S::account)}),
      LFormBound<S>("Active", {LFormBind(B::kCheck, kLTestActive, &S::active)}),
      LFormBound<S>("Notes", {LFormBind(B::kMultiLine, kLTestNotes, &S::notes)}),
      LFormBound<S>("Tier", {LFormRadioOf(kLTestTier, &S::tier, {1, 2, 3}, 2)}),
      LFormBound<S>("Regions", {LFormBind(B::kCheckList, kLTestRegions, &S::regions)}),
  };
  return fields;
}
