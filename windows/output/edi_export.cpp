// EDI X12 invoice export: the element cleaning and segment writer first, then the filling of the
// record from an invoice and the file export, then the details dialog and the invoice list's
// command.
#include "windows/output/edi_export.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/os/file_write.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "output/backup_copy.h"
#include "output/company_data.h"
#include "ui/controls/controls.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"

namespace {

// ---- Elements and segments ----

// The X12 widths this writer cuts free-text values to (the elements' maximum lengths).
constexpr size_t kNameWidth = 60;         // N102
constexpr size_t kIdentifierWidth = 80;   // N104
constexpr size_t kAddressWidth = 55;      // N301
constexpr size_t kCityWidth = 30;         // N401
constexpr size_t kStateWidth = 2;         // N402
constexpr size_t kPostalWidth = 15;       // N403
constexpr size_t kCountryWidth = 3;       // N404
constexpr size_t kContactWidth = 60;      // PER02
constexpr size_t kCommunicationWidth = 80;  // PER04, PER06, PER08
constexpr size_t kDocumentNumberWidth = 22;  // BIG02, BIG04
constexpr size_t kItemCodeWidth = 20;     // IT101
constexpr size_t kDescriptionWidth = 80;  // PID05
constexpr size_t kCurrencyWidth = 3;      // CUR02
constexpr int64_t kMaxControlNumber = 999999999;

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// The value as an element may hold it: every separator, line break and other control byte becomes
// a blank, blanks at both ends go, and the text is cut to width bytes at a character boundary.
std::string CleanValue(std::string_view text, size_t width) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F || c == '*' || c == '~' || c == '>' ? ' ' : c);
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(0, first);
  if (out.size() > width) {
    size_t cut = width;
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(out[cut]))) --cut;
    out.resize(cut);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// A fixed-width ISA element: printable ASCII only (anything else becomes a blank, so every
// character is one byte and the segment keeps its 106 characters), padded with blanks or cut.
std::string FixedValue(const char* text, size_t width) {
  std::string out;
  for (const char* p = text; *p && out.size() < width; ++p) {
    const unsigned char u = static_cast<unsigned char>(*p);
    out.push_back(u < 0x20 || u > 0x7E || *p == '*' || *p == '~' || *p == '>' ? ' ' : *p);
  }
  out.resize(width, ' ');
  return out;
}

std::string DateText(LTime time) {
  if (time <= 0) return {};
  const time_t t = static_cast<time_t>(time);
  struct tm local;
  if (!localtime_r(&t, &local)) return {};
  char text[32];
  snprintf(text, sizeof text, "%.4d%.2d%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string TimeText(LTime time) {
  const time_t t = static_cast<time_t>(time > 0 ? time : 0);
  struct tm local;
  if (!localtime_r(&t, &local)) return "0000";
  char text[16];
  snprintf(text, sizeof text, "%.2d%.2d", local.tm_hour, local.tm_min);
  return text;
}

// A decimal of value * 10^-digits written exactly, with at least two decimals ("12.50", "1.234",
// "-0.05"); digits above 18 are taken as 18.
std::string DecimalText(int64_t value, int digits) {
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  const bool negative = value < 0;
  // The magnitude without overflow for INT64_MIN.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t divisor = 1;
  for (int i = 0; i < digits; ++i) divisor *= 10;
  const uint64_t whole = magnitude / divisor;
  uint64_t fraction = magnitude % divisor;
  std::string decimals;
  for (int i = 0; i < digits; ++i) {
    decimals.insert(decimals.begin(), static_cast<char>('0' + fraction % 10));
    fraction /= 10;
  }
  while (decimals.size() > 2 && decimals.back() == '0') decimals.pop_back();
  while (decimals.size() < 2) decimals.push_back('0');
  std::string out = negative && (whole != 0 || decimals.find_first_not_of('0') != std::string::npos) ? "-" : "";
  out += std::to_string(whole);
  out += '.';
  out += decimals;
  return out;
}

// A quantity with at least two and at most six decimals ("2.00", "0.125").
std::string QuantityText(double quantity) {
  char text[64];
  snprintf(text, sizeof text, "%.6f", quantity);
  std::string out = text;
  const size_t dot = out.find('.');
  if (dot == std::string::npos) return out;
  while (out.size() > dot + 3 && out.back() == '0') out.pop_back();
  if (out == "-0.00") out = "0.00";
  return out;
}

// An amount in hundredths (the implied two decimals of TDS01) from minor units of digits decimals,
// rounded half away from zero; saturated at the int64 range.
int64_t Hundredths(int64_t amount, int digits) {
  if (digits < 0) digits = 0;
  __int128 value = amount;
  if (digits < 2) {
    for (int i = digits; i < 2; ++i) value *= 10;
  } else {
    __int128 divisor = 1;
    for (int i = 2; i < digits && i < 20; ++i) divisor *= 10;
    const __int128 half = divisor / 2;
    value = value >= 0 ? (value + half) / divisor : (value - half) / divisor;
  }
  if (value > INT64_MAX) return INT64_MAX;
  if (value < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(value);
}

int64_t ControlNumber(int64_t n) {
  if (n < 1) return 1;
  return (n - 1) % kMaxControlNumber + 1;
}

// Builds the interchange: each segment is its tag and elements, trailing empty elements dropped,
// ended by "~\r\n".
class LSegmentWriter {
 public:
  explicit LSegmentWriter(LLongString& out) : m_out(out) {}

  void Write(const char* tag, std::vector<std::string> elements) {
    while (!elements.empty() && elements.back().empty()) elements.pop_back();
    std::string segment = tag;
    for (const std::string& element : elements) {
      segment += '*';
      segment += element;
    }
    segment += "~\r\n";
    m_out.Append(std::string_view(segment));
    if (m_inTransaction) ++m_count;
  }
  void StartTransaction() {
    m_inTransaction = true;
    m_count = 0;
  }
  // The count of the transaction's segments, SE included (SE is written after asking).
  int EndTransaction() {
    m_inTransaction = false;
    return m_count + 1;
  }

 private:
  LLongString& m_out;
  bool m_inTransaction = false;
  int m_count = 0;
};

void WriteParty(LSegmentWriter& out, const char* code, const LEdiParty& party, bool withIdentifier) {
  const std::string name = CleanValue(party.name.c_str(), kNameWidth);
  const std::string id = withIdentifier ? CleanValue(party.identifier.c_str(), kIdentifierWidth) : std::string();
  if (!name.empty() || !id.empty()) out.Write("N1", {code, name, id.empty() ? "" : "01", id});
  const std::string address = CleanValue(party.address.c_str(), kAddressWidth);
  if (!address.empty()) out.Write("N3", {address});
  const std::string city = CleanValue(party.city.c_str(), kCityWidth);
  const std::string state = CleanValue(party.state.c_str(), kStateWidth);
  const std::string postal = CleanValue(party.postalCode.c_str(), kPostalWidth);
  const std::string country = CleanValue(party.country.c_str(), kCountryWidth);
  if (!city.empty() || !state.empty() || !postal.empty() || !country.empty())
    out.Write("N4", {city, state, postal, country});
  const std::string contact = CleanValue(party.contactName.c_str(), kContactWidth);
  const std::string email = CleanValue(party.contactEmail.c_str(), kCommunicationWidth);
  const std::string phone = CleanValue(party.contactTelephone.c_str(), kCommunicationWidth);
  if (contact.empty() && email.empty() && phone.empty()) return;
  // Communication numbers come in qualifier and value pairs, the first pair filled first.
  std::vector<std::string> elements = {"CN", contact};
  if (!email.empty()) {
    elements.push_back("EM");
    elements.push_back(email);
  }
  if (!phone.empty()) {
    elements.push_back("TE");
    elements.push_back(phone);
  }
  out.Write("PER", elements);
}

}  // namespace


void WriteEdiInvoice(LEdiInvoice& invoice) {
  if (!invoice.output) return;
  LSegmentWriter out(*invoice.output);
  char control[16];
  snprintf(control, sizeof control, "%09lld", static_cast<long long>(ControlNumber(invoice.interchangeControlNumber)));
  const std::string isaDate = DateText(invoice.interchangeTime);
  out.Write("ISA", {"00", std::string(10, ' '), "00", std::string(10, ' '),
                    FixedValue(invoice.senderQualifier.c_str(), 2), FixedValue(invoice.senderId.c_str(), 15),
                    FixedValue(invoice.receiverQualifier.c_str(), 2), FixedValue(invoice.receiverId.c_str(), 15),
                    isaDate.size() == 8 ? isaDate.substr(2) : std::string("000000"), TimeText(invoice.interchangeTime),
                    "U", "00401", control, "0", "P", ">"});
  const std::string group = std::to_string(ControlNumber(invoice.groupControlNumber));
  out.Write("GS", {"IN", CleanValue(invoice.applicationSenderCode.c_str(), kLEdiApplicationCodeLength),
                   CleanValue(invoice.applicationReceiverCode.c_str(), kLEdiApplicationCodeLength),
                   DateText(invoice.groupTime), TimeText(invoice.groupTime), group, "X", "004010"});
  char transaction[16];
  snprintf(transaction, sizeof transaction, "%04lld",
           static_cast<long long>(ControlNumber(invoice.transactionControlNumber)));
  out.StartTransaction();
  out.Write("ST", {"810", transaction});
  const char* type = invoice.transactionType == 1 ? "CR" : invoice.transactionType == 2 ? "DI"
                     : invoice.transactionType == 3 ? "DR" : "";
  out.Write("BIG", {DateText(invoice.invoiceDate), CleanValue(invoice.invoiceNumber.c_str(), kDocumentNumberWidth),
                    DateText(invoice.orderDate), CleanValue(invoice.orderNumber.c_str(), kDocumentNumberWidth), "", "",
                    type, invoice.revised ? "03" : "00", "NA"});
  const std::string currency = CleanValue(invoice.currency.c_str(), kCurrencyWidth);
  if (!currency.empty()) out.Write("CUR", {invoice.buyerCurrency ? "BY" : "SE", currency});
  WriteParty(out, "VN", invoice.vendor, true);
  WriteParty(out, "BT", invoice.billTo, false);
  WriteParty(out, "ST", invoice.shipTo, false);
  if (invoice.hasTerms) {
    out.Write("ITD", {"03", "3", "", "", "", DateText(invoice.dueDate), std::to_string(invoice.termsDays)});
  }
  for (const LEdiInvoiceItem& item : invoice.items) {
    out.Write("IT1", {CleanValue(item.code.c_str(), kItemCodeWidth), QuantityText(item.quantity), "UN",
                      DecimalText(item.unitValue, item.unitDigits)});
    const std::string description = CleanValue(item.description.View(), kDescriptionWidth);
    if (!description.empty()) out.Write("PID", {"F", "08", "", "", description});
  }
  out.Write("TDS", {std::to_string(Hundredths(invoice.total, invoice.totalDigits))});
  invoice.segmentCount = out.EndTransaction();
  out.Write("SE", {std::to_string(invoice.segmentCount), transaction});
  out.Write("GE", {"1", group});
  out.Write("IEA", {"1", control});
}

bool MakeEdiExportPath(LShortString& path, LProfile& profile, const char* number, const char* folder) {
  path.Clear();
  LShortString misc;
  LDataRecord company;
  LShortString name;
  if (LoadCompanyRecord(profile, misc, company)) company.GetString("Name", "", name);
  // The name is built whole before it is made safe, so a separator in the company name or the
  // number cannot reach another folder.
  const std::string text = std::string(name.c_str()) + "_edi_" + (number ? number : "");
  LShortString safe;
  if (!LMakeSafeFileName(text.c_str(), safe)) return false;
  // A long name is shortened (at a character boundary) so that the path with ".txt" fits.
  const size_t folderLength = folder ? strlen(folder) : 0;
  if (folderLength + 1 + 4 >= 259) return false;
  std::string file = safe.c_str();
  size_t room = 259 - folderLength - 1 - 4;
  if (file.size() > room) {
    while (room > 0 && IsContinuationByte(static_cast<unsigned char>(file[room]))) --room;
    file.resize(room);
  }
  file += ".txt";
  return LJoinPathIfFits(path, folder ? folder : "", file.c_str());
}

namespace {

// Takes count control numbers of the business in one locked change of its counter, so that no
// other export, in this process or another, is handed any of them: *first is the first of the
// block, which runs on from it. False, with *error set, when the counter cannot be stored.
bool TakeControlNumbers(LProfile& profile, int64_t count, int64_t* first, std::string* error) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) {
    if (error) *error = "The business's settings cannot be opened; nothing was exported.";
    return false;
  }
  int64_t next = 0;
  if (!LAddToRecordInt64(misc, "Invoice", "EDIControlNumber", count, 1, &next)) {
    if (error) *error = "The EDI control number of the business cannot be stored; nothing was exported.";
    return false;
  }
  *first = next - count;
  return true;
}

// Fills the record from the invoice and the business: partners, times = now, BIG from the
// invoice's Date, number and CustomerPO, the vendor's company Name, ITD with the invoice's due date
// when its PaymentTerms (default 2) is above 1, the lines in order and Total. The control numbers
// are the caller's to set. False, with *error set, when the invoice does not exist (any more).
bool FillFromInvoice(LProfile& profile, const char* number, const LEdiPartners& partners, LTime now,
                     LEdiInvoice& invoice, std::string* error) {
  LInvoiceRecord record;
  if (!number || !*number || !profile.IsOpen() || !FindInvoiceByNumber(&profile, &record, number)) {
    if (error) *error = std::string("The invoice ") + (number ? number : "") + " no longer exists; nothing was exported for it.";
    return false;
  }
  invoice.senderQualifier = partners.senderQualifier;
  invoice.senderId = partners.senderId;
  invoice.receiverQualifier = partners.receiverQualifier;
  invoice.receiverId = partners.receiverId;
  invoice.applicationSenderCode = partners.applicationSenderCode;
  invoice.applicationReceiverCode = partners.applicationReceiverCode;
  invoice.interchangeTime = invoice.groupTime = now;
  LDataRecord company;
  LShortString companyMisc;
  if (LoadCompanyRecord(profile, companyMisc, company)) company.GetString("Name", "", invoice.vendor.name);

  // The invoice date at the time of day of the export.
  LShortString date;
  record.GetString("Date", "", date);
  const time_t nowT = static_cast<time_t>(now);
  struct tm local;
  char clock[32] = "0:0:0";
  if (localtime_r(&nowT, &local)) snprintf(clock, sizeof clock, "%d:%d:%d", local.tm_hour, local.tm_min, local.tm_sec);
  invoice.invoiceDate = 0;
  LParseDateTime(&invoice.invoiceDate, date.c_str(), clock);
  invoice.invoiceNumber = number;
  record.GetString("CustomerPO", "", invoice.orderNumber);
  if (record.GetInt("PaymentTerms", 2) > 1) {
    invoice.hasTerms = true;
    invoice.termsDays = record.GetInt("PaymentTermsDays", 30);
    invoice.dueDate = record.GetDueDate();
  }
  const int count = record.GetItemCount();
  LEdiInvoiceItem* last = nullptr;
  for (int line = 0; line < count; ++line) {
    auto* item = new LEdiInvoiceItem;
    record.GetItemCode(line, item->code);
    record.GetItemDescription(line, item->description);
    item->quantity = record.GetItemQty(line);
    item->unitValue = record.GetItemUnitValue(line);
    const int digits = record.GetItemUnitValueDigits(line);
    item->unitDigits = digits < 0 ? profile.CurrencyDigits() : digits;
    invoice.items.InsertAfter(last, item);
    last = item;
  }
  invoice.itemCount = count < 0 ? 0 : count;
  invoice.total = record.GetInt64("Total", 0);
  invoice.totalDigits = profile.CurrencyDigits();
  return true;
}

void SetControlNumbers(LEdiInvoice& invoice, int64_t number) {
  invoice.interchangeControlNumber = invoice.groupControlNumber = invoice.transactionControlNumber =
      ControlNumber(number);
}

// The sentence of a file that was not written, with the cause of the failed call.
std::string NotWritten(const std::string& path, int cause) {
  return "The EDI file \"" + path + "\" could not be written: " + LFileFailureCause(cause) + ".";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One folder that files of a run go to, open from the first file on; its names are synced once.
struct RunFolder {
  int fd = -1;
  int cause = 0;  // why it could not be opened or synced
};

}  // namespace

size_t LExportInvoiceEdiFiles(LProfile& profile, std::vector<LEdiExportFile>& files) {
  const LTime now = static_cast<LTime>(time(nullptr));
  for (LEdiExportFile& file : files) {
    file.written = false;
    file.error.clear();
  }
  // The invoices first: the control numbers are taken for those that exist, in one block.
  std::vector<std::unique_ptr<LEdiInvoice>> invoices(files.size());
  int64_t found = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    invoices[i].reset(new LEdiInvoice);
    if (FillFromInvoice(profile, files[i].number.c_str(), files[i].partners, now, *invoices[i], &files[i].error)) {
      ++found;
    } else {
      invoices[i].reset();
    }
  }
  if (found == 0) return 0;
  int64_t next = 0;
  std::string counterError;
  if (!TakeControlNumbers(profile, found, &next, &counterError)) {
    for (size_t i = 0; i < files.size(); ++i)
      if (invoices[i]) files[i].error = counterError;
    return 0;
  }

  // Each file is written whole to a temporary file of its folder, its write-back started at once.
  std::map<std::string, RunFolder> folders;
  std::vector<std::string> temps(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!invoices[i]) continue;
    SetControlNumbers(*invoices[i], next++);
    LEdiExportFile& file = files[i];
    file.error = NotWritten(file.path, ENOENT);
    if (file.path.empty()) continue;
    RunFolder& folder = folders[FolderOf(file.path)];
    if (folder.fd < 0) {
      folder.fd = open(FolderOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder.cause = folder.fd < 0 ? errno : 0;
    }
    if (folder.fd < 0) {
      file.error = NotWritten(file.path, folder.cause);
      continue;
    }
    LLongString text;
    invoices[i]->output = &text;
    WriteEdiInvoice(*invoices[i]);
    invoices[i].reset();
    std::string pattern = FolderOf(file.path) + "/.edi-export-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      file.error = NotWritten(file.path, errno);
      continue;
    }
    bool ok = LWriteAll(fd, text.c_str(), text.Length());
    int cause = errno;
    if (ok) (void)sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (close(fd) != 0 && ok) {
      ok = false;
      cause = errno;
    }
    if (!ok) {
      file.error = NotWritten(file.path, cause);
      unlink(name.data());
      continue;
    }
    temps[i] = name.data();
  }

  // All files made durable together before any takes its name: their syncs run side by side, so
  // the file system commits many of them at once (a sync of the whole file system would wait for
  // whatever else is being written on it).
  std::vector<size_t> staged;
  for (size_t i = 0; i < files.size(); ++i)
    if (!temps[i].empty()) staged.push_back(i);
  std::vector<char> synced(files.size(), 0);
  std::vector<int> causes(files.size(), 0);
  (void)LSyncTogether(staged.size(), [&](size_t k) {
    const size_t i = staged[k];
    const int fd = open(temps[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    synced[i] = fd >= 0 && fdatasync(fd) == 0;
    if (!synced[i]) causes[i] = errno;
    if (fd >= 0) close(fd);
    return synced[i] != 0;
  });

  // Then each takes its name, and each folder's names are synced once.
  std::vector<size_t> renamed;
  for (size_t i = 0; i < files.size(); ++i) {
    if (temps[i].empty()) continue;
    // A file replaced here is held open until it has lost its name, and closed on another thread:
    // the last close frees its blocks, which on a busy disk costs more than the rename.
    const int replaced = synced[i] ? open(files[i].path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
    if (!synced[i] || rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
      files[i].error = NotWritten(files[i].path, synced[i] ? errno : causes[i]);
      if (replaced >= 0) close(replaced);
      unlink(temps[i].c_str());
      continue;
    }
    LCloseReplacedFile(replaced);
    renamed.push_back(i);
  }
  for (auto& entry : folders) {
    if (entry.second.fd < 0) continue;
    if (fsync(entry.second.fd) != 0) entry.second.cause = errno;
    close(entry.second.fd);
  }
  size_t written = 0;
  for (size_t i : renamed) {
    const int cause = folders[FolderOf(files[i].path)].cause;
    if (cause != 0) {
      files[i].error = NotWritten(files[i].path, cause);
      continue;
    }
    files[i].written = true;
    files[i].error.clear();
    ++written;
  }
  return written;
}

bool LExportInvoiceEdiFile(LProfile& profile, const char* number, const LEdiPartners& partners,
                           const char* path, std::string* error) {
  std::vector<LEdiExportFile> files(1);
  files[0].number = number ? number : "";
  files[0].path = path ? path : "";
  files[0].partners = partners;
  if (LExportInvoiceEdiFiles(profile, files) == 1) return true;
  if (error) *error = files[0].error;
  return false;
}

// ---- The details dialog ----

namespace {

class EdiDetailsDlg : public LDialogBase {
 public:
  enum {
    kSenderGroup = 102, kSenderText, kSenderQualifier, kSenderQualifierLabel, kSenderId, kSenderIdLabel,
    kReceiverGroup, kReceiverText, kReceiverQualifier, kReceiverQualifierLabel, kReceiverId, kReceiverIdLabel,
    kCodesGroup, kAppSender, kAppSenderLabel, kAppReceiver, kAppReceiverLabel
  };

  explicit EdiDetailsDlg(LEdiPartners* partners) : m_partners(partners) {}

  static void Layout(LWindow* w, int x, int y, bool) {
    const double s = w->GetBackingScaleFactor();
    auto at = [&](int px, int py, int width, int height) {
      return LPixelRect{static_cast<int>((x + px) * s), static_cast<int>((y + py) * s), static_cast<int>(width * s),
                        static_cast<int>(height * s)};
    };
    LCreateGroupBox(w, kSenderGroup, "Sender qualifier", at(18, 14, 684, 120));
    LCreateStaticText(w, kSenderText, "Sender qualifier and identifier must uniquely identify you as a supplier.",
                      at(30, 40, 658, 21));
    LCreateStaticText(w, kSenderQualifierLabel, "Sender Id Qualifier:", at(30, 68, 490, 21));
    LCreateTextInput(w, kSenderQualifier, "", at(528, 66, 160, 21));
    LCreateStaticText(w, kSenderIdLabel, "Sender Identifier:", at(30, 100, 490, 21));
    LCreateTextInput(w, kSenderId, "", at(528, 98, 160, 21));
    LCreateGroupBox(w, kReceiverGroup, "Receiver qualifier", at(18, 144, 684, 120));
    LCreateStaticText(w, kReceiverText,
                      "Receiver qualifier and identifier must uniquely identify a receiver of invoice(s).",
                      at(30, 170, 658, 21));
    LCreateStaticText(w, kReceiverQualifierLabel, "Receiver Id Qualifier:", at(30, 198, 490, 21));
    LCreateTextInput(w, kReceiverQualifier, "", at(528, 196, 160, 21));
    LCreateStaticText(w, kReceiverIdLabel, "Receiver Identifier:", at(30, 230, 490, 21));
    LCreateTextInput(w, kReceiverId, "", at(528, 228, 160, 21));
    LCreateGroupBox(w, kCodesGroup, "Application Codes", at(18, 274, 684, 94));
    LCreateStaticText(w, kAppSenderLabel, "Application Sender's Code:", at(30, 302, 490, 21));
    LCreateTextInput(w, kAppSender, "", at(528, 300, 160, 21));
    LCreateStaticText(w, kAppReceiverLabel, "Application Receiver's Code:", at(30, 334, 490, 21));
    LCreateTextInput(w, kAppReceiver, "", at(528, 332, 160, 21));
    LCreateHelpButton(w, x + 18, y + 378);
    LCreateCancelButton(w, x + 488, y + 378, 100);
    LCreateOKButton(w, x + 602, y + 378, 100);
  }

  bool OnOK() override {
    struct Field {
      int id;
      unsigned width;
      LShortString* out;
    };
    const Field fields[] = {
        {kSenderQualifier, kLEdiQualifierLength, &m_partners->senderQualifier},
        {kSenderId, kLEdiIdentifierLength, &m_partners->senderId},
        {kReceiverQualifier, kLEdiQualifierLength, &m_partners->receiverQualifier},
        {kReceiverId, kLEdiIdentifierLength, &m_partners->receiverId},
        {kAppSender, kLEdiApplicationCodeLength, &m_partners->applicationSenderCode},
        {kAppReceiver, kLEdiApplicationCodeLength, &m_partners->applicationReceiverCode},
    };
    for (const Field& field : fields) {
      std::string text = LControlText(this, field.id);
      bool plain = true;
      for (const char* p = text.c_str(); *p; ++p) {
        const unsigned char u = static_cast<unsigned char>(*p);
        if (u < 0x20 || u > 0x7E || *p == '*' || *p == '~' || *p == '>') plain = false;
      }
      if (!plain) {
        LShowBubbleTip(this, field.id, "Use letters, digits, blanks and common signs only (not *, ~ or >).");
        return false;
      }
      if (strlen(text.c_str()) > field.width) {
        char tip[128];
        snprintf(tip, sizeof tip, "This code can be at most %u characters long.", field.width);
        LShowBubbleTip(this, field.id, tip);
        return false;
      }
      *field.out = text;
    }
    return true;
  }

 private:
  LEdiPartners* m_partners;
};

// The folder the exports go to: ExportEDIFolder, else the Documents folder.
void ExportFolder(LShortString& folder) {
  LShortString documents;
  (void)LGetUserFolder(documents, kLDocumentDirectory, "Documents");
  LGetSetting("Invoice", "ExportEDIFolder", documents.c_str(), &folder);
}

}  // namespace

bool RunEdiDetailsDialog(LCocoaView* owner, LEdiPartners* partners) {
  if (!partners) return false;
  LEdiPartners typed;
  EdiDetailsDlg dialog(&typed);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Details for Exporting to EDI", 720, 415, &EdiDetailsDlg::Layout, false);
  if (!dialog.DoModal(owner, t)) return false;
  *partners = typed;
  return true;
}

bool ExportInvoiceToEdi(LProfile& profile, const char* number, LCocoaView* owner, const char* path) {
  LEdiPartners partners;
  if (!RunEdiDetailsDialog(owner, &partners)) return false;
  std::string error;
  if (!LExportInvoiceEdiFile(profile, number, partners, path, &error)) {
    LShowMessageForView(owner, error.c_str(), "EDI Export Failed");
    return false;
  }
  return true;
}

void LExportInvoicesToEdi(LCocoaView* owner, LProfile& profile, const std::vector<std::string>& numbers) {
  if (numbers.empty() || numbers.front().empty()) return;
  LShortString folder;
  ExportFolder(folder);
  if (numbers.size() < 2) {
    LShortString suggested;
    if (!MakeEdiExportPath(suggested, profile, numbers.front().c_str(), folder.c_str())) return;
    std::string path;
    std::string chosenFolder;
    path = suggested.c_str();
    chosenFolder = folder.c_str();
    if (!LAskSaveFilePath(owner, &path, "Locate Save Folder", &chosenFolder, "All Files\0*.*\0\0", "txt")) return;
    if (!ExportInvoiceToEdi(profile, numbers.front().c_str(), owner, path.c_str())) return;
    (void)LSetCurrentUserSetting("Invoice", "ExportEDIFolder", chosenFolder.c_str());
    return;
  }
  std::string chosen = folder.c_str();
  if (!LChooseFolder(owner, &chosen, "Locate Save Folder", true, nullptr, folder.c_str())) return;
  bool overwriteAll = false;
  bool asked = false;
  std::vector<LEdiExportFile> files;
  for (const std::string& number : numbers) {
    if (number.empty()) break;
    LShortString path;
    if (!MakeEdiExportPath(path, profile, number.c_str(), chosen.c_str())) continue;
    if (!overwriteAll && LFileExists(path.c_str())) {
      if (asked) continue;
      asked = true;
      if (!QueryWithTwoButtons(owner,
                               "One of the EDI export files already exists in that folder. Do you wish to overwrite it?",
                               "Overwrite", "Overwrite", "Cancel")) {
        continue;
      }
      overwriteAll = true;
    }
    LEdiExportFile file;
    if (!RunEdiDetailsDialog(owner, &file.partners)) continue;
    file.number = number;
    file.path = path.c_str();
    files.push_back(std::move(file));
  }
  // The files of the run are written together once every invoice's details are known.
  if (!files.empty() && LExportInvoiceEdiFiles(profile, files) < files.size()) {
    std::string errors;
    for (const LEdiExportFile& file : files) {
      if (file.written) continue;
      if (!errors.empty()) errors += "\n";
      errors += file.error;
    }
    LShowMessageForView(owner, errors.c_str(), "EDI Export Failed");
  }
  (void)LSetCurrentUserSetting("Invoice", "ExportEDIFolder", chosen.c_str());
}
