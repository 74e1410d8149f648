#pragma once
// The settings of a business and of its user, page by page, without a window: one table of pages,
// each a table of fields, that the options sheet's pages, the terminal form "quillmere -settings"
// and the tests all read and write through. A field names where it is stored (a field of a Misc
// record of the business, or a per-user setting), how its text is checked, and the control of the
// page that a refusal points at. A page adds the checks that span its fields (the Business page's
// name, the Regional page's symbols, the Inventory page's connection) and the fields that are
// stored in more than one place (the business type, the fiscal year end, the printed date format).
//
// Values travel as text, as the terminal types them and as the page's controls hold them: a flag
// is "1" or "0" (the terminal may say yes, no, on, off), a choice its index (or the choice's own
// text), money the business's money text, a secret is write-only and reads as "(set)" or "".
//
// A save writes only the fields whose value differs from what the page showed when it was read,
// and refuses, naming them, fields that another process changed since. Nothing is written when any
// field of the page is refused.
//
// To add a page: a row in the page table of settings_pages.cpp with its field table (and, when the
// page has checks that span fields, its check function). To add a field: a row in its page's field
// table; the generic kinds need no code.
//
// Thread safety: reentrant; the business context belongs to the calling thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "business/context/operation_outcome.h"

class LProfile;
class LWaitHandler;
struct LSettingsField;

enum class LSettingKind : uint8_t {
  kText,    // one line: no control bytes
  kLines,   // several lines: no control bytes but line ends and tabs
  kFlag,    // "1" or "0"
  kChoice,  // the index of one of the field's choices
  kNumber,  // a whole number within the field's range
  kMoney,   // the business's money text, stored in minor units
  kSecret,  // write-only (a password): never read back, shown as "(set)"
  kFile,    // a path of a file that exists
  kSuggested,  // one line of text, with the field's choices offered as suggestions (a combo box)
};

// The values of one page: field name and text, in the order of the page's fields.
class LSettingValues {
 public:
  const std::string& Get(const char* name) const;
  bool Has(const char* name) const;
  void Set(const char* name, std::string value);
  const std::vector<std::pair<std::string, std::string>>& All() const { return m_values; }

 private:
  std::vector<std::pair<std::string, std::string>> m_values;
};

// What a save may need besides the values: whether the user is an administrator (the Other page's
// user access fields are refused otherwise), the waiter of long jobs (the currency digits'
// conversion; null runs them without progress), and the answers to the questions a save asks.
struct LSettingsContext {
  bool administrator = false;
  LWaitHandler* waiter = nullptr;
  LAnswers answers;
};

// Where a field is stored: a field of a Misc record of the business, a per-user setting, or
// neither (the page's own read and write functions handle it).
enum class LSettingStore : uint8_t { kMisc, kUser, kOwn };

using LSettingReader = void (*)(const LProfile& profile, const LSettingsField& field, std::string& out);
// Writes one checked value; false when the write failed.
using LSettingWriter = bool (*)(LProfile& profile, const LSettingsField& field, const std::string& value);
// A field's own check: the refusal's text, or "" when the value is good.
using LSettingCheck = std::string (*)(const LProfile& profile, const LSettingsField& field, const std::string& value);

struct LSettingsField {
  const char* name = "";   // the terminal's name of the field ("name", "invoice.prefix")
  const char* label = "";  // what it is, as the page's label says it
  LSettingKind kind = LSettingKind::kText;
  LSettingStore store = LSettingStore::kMisc;
  const char* record = "";  // the Misc record, or the settings section
  const char* key = "";     // the record's field, or the setting's key
  const char* fallback = nullptr;  // the value when missing; null: the Misc record's listed default
  int control = 0;                 // the page's control that shows it
  const char* const* choices = nullptr;  // kChoice, kSuggested: the choices, null-terminated
  int64_t minimum = 0, maximum = 0;      // kNumber: the range (both 0: any number)
  LSettingCheck check = nullptr;
  LSettingReader read = nullptr;    // null: the store's read
  LSettingWriter write = nullptr;   // null: the store's write
  // A choice shown as radio buttons (control + index each) rather than a pull-down.
  bool radios = false;
};

struct LSettingsPageRow;
// A page's checks that span its fields, run after every field's own check: a refusal, or saved.
// May fill in values that follow from others (nothing is written yet).
using LSettingsPageCheck = LOperationOutcome (*)(const LProfile& profile, const LSettingValues& shown,
                                                 LSettingValues& values, LSettingsContext& context);
// Work a page does after its fields were written (a conversion, a reload): its outcome.
using LSettingsPageAfter = LOperationOutcome (*)(LProfile& profile, const LSettingValues& shown,
                                                 const LSettingValues& values, LSettingsContext& context);

struct LSettingsPageRow {
  const char* name;   // the terminal's name ("business")
  const char* title;  // the page's title ("Business")
  const LSettingsField* fields;
  int fieldCount;
  LSettingsPageCheck check;
  LSettingsPageAfter after;
};

// Every page, in the order "quillmere -settings list" shows them.
const std::vector<const LSettingsPageRow*>& LSettingsPages();
// The page or field of that name (case-insensitive); null when there is none.
const LSettingsPageRow* LFindSettingsPage(const char* name);
const LSettingsField* LFindSettingsField(const LSettingsPageRow& page, const char* name);

// Reads every field of the page.
void LReadSettingsPage(const LProfile& profile, const LSettingsPageRow& page, LSettingValues& out);

// Puts a typed value into the field's stored form: a flag's yes/no/on/off/true/false as "1"/"0", a
// choice's text as its index. False, with the refusal in *message, when the text is none of them.
bool LNormalizeSettingValue(const LSettingsField& field, const std::string& typed, std::string* value,
                            std::string* message);

// Checks values (fields missing from values keep what shown holds) and writes the fields whose
// value differs from shown: refused (the control and the field's name, nothing written) for a bad
// value or a field another process changed since shown was read; failed when a write failed.
// The checks of LSaveSettingsPage without its writes: *checked gets the values it would write.
LOperationOutcome LCheckSettingsPage(const LProfile& profile, const LSettingsPageRow& page, const LSettingValues& shown,
                                     const LSettingValues& values, LSettingsContext& context, LSettingValues* checked);
LOperationOutcome LSaveSettingsPage(LProfile& profile, const LSettingsPageRow& page, const LSettingValues& shown,
                                    const LSettingValues& values, LSettingsContext& context);

// Keeps a currency's symbol and name together, from the table of known pairs: the name to show
// for a symbol just typed or chosen (null: the current name already goes with it, or the symbol is
// in no pair), and the symbol for a name.
const char* LCurrencyNameForSymbol(const char* symbol, const char* currentName);
const char* LCurrencySymbolForName(const char* name, const char* currentSymbol);

// The desktop's side of web access, which the service and its launcher own: switching web access
// and public access on or off, telling the service of a new port. The program registers them at
// start; without them the settings are only stored.
struct LWebAccessHooks {
  bool (*setEnabled)(bool on) = nullptr;
  // Refuses (false, with what to configure) public access that cannot be served over TLS.
  bool (*setPublicEnabled)(bool on, std::string* message) = nullptr;
  bool (*setPort)(uint16_t port) = nullptr;
  void (*restartWebServer)() = nullptr;
  // The routing test and router mapping of public access, run behind wait; its findings go to the
  // Routing settings. False when it did not finish.
  bool (*runRoutingWizard)(LWaitHandler* wait) = nullptr;
  // The addresses the server is announced under now, without "http://" (empty when none).
  void (*localServerAddress)(std::string* out) = nullptr;
  void (*publicServerAddress)(std::string* out) = nullptr;
  // A local address mode's caption with its address ("Automatic [192.168.1.5:1098]").
  void (*localAddressChoice)(int mode, std::string* out) = nullptr;
  // The public address text of a public mode as stored, and the store of a typed one.
  void (*publicAddressText)(int mode, std::string* out) = nullptr;
  bool (*storePublicAddress)(int mode, const char* text) = nullptr;
  // Asks the test service to connect back to port: 0 reachable, 1 cancelled, 2 not reachable or
  // not tested.
  int (*testPublicPort)(LWaitHandler* wait, uint16_t port) = nullptr;
  // The public address as the test service sees it: 0 with it, 1 cancelled, 2 not found.
  int (*detectPublicAddress)(LWaitHandler* wait, std::string* out) = nullptr;
  // The computer's first interface address that is not private, else its first private one (empty
  // when it has none), and which of the two it is. Null: the network's own look-up.
  void (*interfaceAddress)(std::string* out, bool* isPrivate) = nullptr;
};
void LSetWebAccessHooks(const LWebAccessHooks& hooks);
const LWebAccessHooks& LGetWebAccessHooks();

// True when port can be bound on this computer now (nothing else listens on it); the web access
// page refuses a new port that cannot.
bool LIsPortFree(uint16_t port);
