#pragma once
// The rows of the customer list: each customer's kept figures (Balance, OldestDue, LastInvoice) and
// the texts the list shows, kept between refreshes so that a refresh takes anew only the customers
// that changed since the last one.
//
// A refresh first reads the Customers table's change stamp; while it stands, nothing is read. When
// it moved (a save or a deletion by this or another process), the rows are read from the list
// fields the table's look-up table keeps (the Customers figures), and only the customers whose
// fields differ from their rows are taken anew; customers gone drop their rows. Without a usable
// look-up table the table folder is listed and only the files whose identity, size or modification
// time differ from what was read are read again; a file changed other than through the record store
// is then seen at the next counted change.
//
// Thread safety: a row set belongs to one thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class LProfile;
class LFigureList;

struct LCustomerListRow {
  std::string name;  // the record key
  int64_t balance = 0;
  std::string oldestDue, lastInvoice, salesPerson, group, phone;
  bool active = true;
  int preferredMethod = 0;
  bool operator==(const LCustomerListRow&) const = default;
};

class LCustomerListRows {
 public:
  // Brings the rows up to the table of profile. True when a row was added, changed or removed
  // (always on the first call with customers). *readCount (may be null) gets the number of
  // customers taken anew (from their figures or their record files); *changed (may be null) gets the
  // names of the rows added, changed or removed.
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
  // Takes the rows from the table's figures; true when a row was added, changed or removed.
  bool TakeFigures(const LFigureList& figures, int* readCount,
                   std::vector<std::string>* changed);
  // Forgets the rows of the other way of reading them, telling their names as changed.
  bool DropRows(bool fromFigures, std::vector<std::string>* changed);

  std::string m_folder, m_epoch;
  unsigned long long m_count = 0;
  bool m_stamped = false;
  std::unordered_map<std::string, Kept> m_files;  // read from the record files, by file name
  std::unordered_map<std::string, LCustomerListRow> m_figures;  // read from the figures, by key
};
