#pragma once
// The item catalogue of the document pages, kept between requests.
//
// Every document page carries the whole Items table as script data; reading ten thousand record
// files for each page would cost most of the page's time. The catalogue keeps, per Items table,
// what the pages need of every item, together with the table's change stamp (LReadTableChangeStamp):
// a use whose stamp differs, because a record of the table was saved or deleted by this process,
// by the desktop application or by any other, brings the catalogue up to date. That lists the
// table folder and reads again only the record files whose identity (inode, size, times) changed,
// and every file written in the last seconds, whose times may not yet tell two writes apart (a
// recorded invoice changes a few items; the other thousands are not read). The script text of the
// items is kept per set of money symbols, so a change of the business's settings is seen too.
//
// Thread safety: any thread may call LItemCatalogueOf; a catalogue handed out is never changed
// and lives as long as a page holds it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LProfile;

struct LCatalogueItem {
  std::string code;         // the record key
  std::string description;
  int64_t value = 0;        // sales price in units of 10^-valueDigits
  int64_t cost = 0;
  int valueDigits = -1;     // -1: the currency digits
  int costDigits = -1;
  int taxRate = 0;          // index into the tax choices
  double warnQuantity = 0;  // 0 unless the item's stock is managed and a warning level is set
  double quantity = 0;
  // The record file as it was read: a file whose identity is unchanged is not read again.
  std::string fileName;
  uint64_t inode = 0;
  int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
};

class LItemCatalogue {
 public:
  std::vector<LCatalogueItem> items;  // in table order
  // The codes lower-cased and sorted, for the unknown-code check.
  std::vector<std::string> foldedCodes;

  // True when code (compared without regard to case) is an item's.
  bool HasCode(const char* code) const;
  // The script literal of the items' array entries ("\n[...],\n[...]"), in the profile's money
  // symbols; built once per set of symbols and kept with the catalogue.
  std::shared_ptr<const std::string> ScriptEntries(const LProfile& profile, bool purchase) const;

 private:
  struct Rendered {
    std::string key;
    std::shared_ptr<const std::string> text;
  };
  mutable std::vector<Rendered> m_rendered;
  mutable std::mutex m_mutex;
};

// Record files written less than ns before a reading are read again by the next one, whatever
// their identity says (two writes within a file system's time step can look alike). Two seconds
// unless changed (tests set 0, so that only a changed identity reads a file again).
void LSetItemCatalogueRecentWindow(int64_t ns);

// The catalogue of the profile's Items table, read again only when the table changed since it was
// kept. An empty catalogue when the business has no Items table.
std::shared_ptr<const LItemCatalogue> LItemCatalogueOf(LProfile& profile);
