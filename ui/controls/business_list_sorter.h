#pragma once
// LBusinessListSorter: a list's sorter that reads its keys with the business's formats (amounts
// in its money format, dates as it writes them); the list's own SortKey says which columns.
//
// Main thread only.

#include "foundation/text/list_sorter.h"

class LProfile;

class LBusinessListSorter : public LListViewSorter {
 public:
  explicit LBusinessListSorter(LProfile& profile) : LListViewSorter(0), m_profile(profile) {}

 protected:
  LProfile& m_profile;
};
