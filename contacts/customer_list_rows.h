#pragma once
// The rows of the customer list: each customer's kept figures (Balance, OldestDue, LastInvoice) and
// the texts the list shows, kept between refreshes so that a refresh reads only the record files
// that changed since the last one.
//
// A refresh first reads the Customers table's change stamp; while it stands, nothing is read. When
// it moved (a save or a deletion by this or another process), the table folder is listed and only
// the files whose identity, size or modification time differ from what was read are read again;
// files gone drop their rows. A file changed other than through the record store is seen at the
// next counted change.
//
// Thread safety: a row set belongs to one thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class LProfile;

struct LCustomerListRow {
  std::string name;  // the record key
  int64_t balance = 0;
  std::string oldestDue, lastInvoice, salesPerson, group, phone;
  bool active = true;
  int preferredMethod = 0;
};

class LCustomerListRows {
 public:
  // Brings the rows up to the table of profile. True when a row was added, changed or removed
  // (always on the first call with customers). *readCount (may be null) gets the number of record
  // files read; *changed (may be null) gets the names of the rows added, changed or removed.
  bool Refresh(const LProfile& profile, int* readCount = nullptr, std::vector<std::string>* changed = nullptr);
  // Forgets every row: the next refresh reads the whole table.
  void Clear();
  // The rows in no particular order.
  std::vector<const LCustomerListRow*> Rows() const;
  // The row of the customer named name exactly, or null.
  const LCustomerListRow* Find(const std::string& name) const;

 private:
  struct Kept {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, modified = 0;
    LCustomerListRow row;
  };
  std::string m_folder, m_epoch;
  unsigned long long m_count = 0;
  bool m_stamped = false;
  std::unordered_map<std::string, Kept> m_files;  // by file name
};
