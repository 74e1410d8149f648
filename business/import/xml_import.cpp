// The writing half of the XML document import, after the whole file was checked
// (xml_import_reader.cpp): the item records, the recorded document with its stock and ledger
// posting, the message and the answer; then the two entry points.
#include "business/import/xml_import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <ctime>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/item_stock.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import_reader.h"
#include "business/records/document_numbers.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

// The import message: the kind's informative text with the reason, or a load error alone; the
// whole text cut to 258 bytes.
void ShowMessage(LImportUi& ui, const LImportKind& kind, const char* reason, bool loadError) {
  char informative[259];
  if (loadError) {
    LFormatToBuffer(informative, sizeof informative, "%s", reason);
  } else {
    LFormatToBuffer(informative, sizeof informative, kind.messageFormat, reason);
  }
  ui.ShowImportMessage(kind.messageTitle, informative);
}

// Makes the item record of each line that has none (Description when the file gave one, Value 0,
// for orders ManageInventory 1) and sets LastUsed of every one. False when one could not be read
// or saved.
bool WriteItems(const LImportDocument& document, const LImportKind& kind, const char* itemsTable, const char* today) {
  for (const LImportItem& item : document.items) {
    LDataRecord record;
    if (LRecordExists(itemsTable, item.code.c_str())) {
      // An item on file that cannot be read is left alone rather than overwritten.
      if (!record.Load(itemsTable, item.code.c_str())) return false;
    } else {
      record.Bind(itemsTable, item.code.c_str());
      if (item.hasDescription) record.SetString("Description", item.description.c_str());
      record.SetInt64("Value", 0);
      if (kind.newItemsManageInventory) record.SetString("ManageInventory", "1");
    }
    record.SetString("LastUsed", today);
    if (!record.Commit()) return false;
  }
  return true;
}

// The customer's full-address fields keep the blocks the document took from its address fields.
// They only cache the block, so a failed save is not an import error.
void KeepCustomerAddressBlocks(const LImportDocument& document, LProfile& profile) {
  if (!document.billingFromCustomer && !document.shippingFromCustomer) return;
  LDataRecord customer;
  if (!customer.Load(profile.m_customers->Folder(), document.customer.c_str())) return;
  LLongString block;
  if (document.billingFromCustomer) (void)GetAddressBlock(customer, kLBillingAddressFields, block);
  if (document.shippingFromCustomer) (void)GetAddressBlock(customer, kLShippingAddressFields, block);
}

// Records one checked document straight from its fields (a draft would only be written and
// deleted again). An invoice goes the road of every recorded invoice (RecordBuiltInvoice): its
// number, the customer's Balance, the stock of its managed items and its ledger posting, all or
// nothing; the questions are answered as the import always has: the customer's open credit notes
// and payments stay open. A sales order is recorded and its stock reduced. number receives the
// recorded number. False with reason set when the document could not be recorded: nothing of it
// is then left on file but its number's counter step and its items, and number is empty.
bool RecordDocument(LImportDocument& document, const LImportKind& kind, LProfile& profile, LShortString& number,
                    LShortString& reason) {
  if (kind.documentKind != kDocumentInvoice) {
    if (!RecordOrderFromFields(profile, static_cast<LOrderRecord&>(*document.record), number)) {
      reason.Assign("the document could not be recorded");
      number.Clear();
      return false;
    }
    ReduceStockForOrder(profile, number.c_str());
    return true;
  }
  LAnswers answers;
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  LInvoiceResult result;
  const LOperationOutcome outcome = RecordBuiltInvoice(
      profile, static_cast<LInvoiceRecord&>(*document.record), "", answers, result);
  number = result.number;
  if (outcome.IsSaved()) return true;
  reason.Assign(outcome.message.c_str());
  number.Clear();
  return false;
}

// Documents recorded in one store step: enough that the records they share are written once for
// many of them, few enough that the customers and items they change are not held from other
// writers for long (a step keeps their locks until it commits).
constexpr size_t kDocumentsPerStep = 128;

// How far the import of one file got. Each step records its documents together with the count of
// the file's documents on file by then, in the Misc record kImportProgress, so a kill, a crash or
// a failed write leaves whole steps and that count; running the same file again (the same bytes)
// skips the documents already recorded. The step that records the last document removes the
// record.
constexpr const char* kImportProgress = "XmlImportProgress";

struct LImportProgress {
  LShortString file;      // the kind, the length and a hash of the file's bytes
  uint64_t recorded = 0;  // the file's documents on file, from its start
};

// The file's identity for the progress record: the kind's element, its length and an FNV-1a hash
// of its bytes. False when it cannot be read.
bool ImportFileDigest(const char* path, const LImportKind& kind, LShortString& out) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint64_t hash = 14695981039346656037ull, length = 0;
  std::vector<unsigned char> buffer(1 << 20);
  ssize_t got = 0;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
    for (ssize_t i = 0; i < got; ++i) hash = (hash ^ buffer[static_cast<size_t>(i)]) * 1099511628211ull;
    length += static_cast<uint64_t>(got);
  }
  close(fd);
  if (got < 0) return false;
  char text[LShortString::kSize];
  LFormatToBuffer(text, sizeof text, "%s %llu %016llx", kind.element, static_cast<unsigned long long>(length),
                  static_cast<unsigned long long>(hash));
  out.Assign(text);
  return true;
}

// Only one import of a business at a time keeps progress: the one that holds the lock of the file
// kImportLock in the business folder for its whole recording (a dead run's lock goes with it), so
// the progress it finds is that of a run that ended. An import that runs meanwhile keeps none and
// records its whole file, as a second import of the same file always has.
constexpr const char* kImportLock = "XmlImport.lock";

class LImportProgressLock {
 public:
  explicit LImportProgressLock(const LProfile& profile) {
    LShortString path;
    if (!profile.IsOpen() || !LJoinPathIfFits(path, profile.DataFolder(), kImportLock)) return;
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~LImportProgressLock() {
    if (m_fd >= 0) close(m_fd);
  }
  LImportProgressLock(const LImportProgressLock&) = delete;
  LImportProgressLock& operator=(const LImportProgressLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// The progress of an earlier run of the same file (recorded 0 when there is none, or it was of
// another file); none is kept without the lock.
LImportProgress ReadImportProgress(LProfile& profile, const char* path, const LImportKind& kind,
                                   const LImportProgressLock& lock) {
  LImportProgress progress;
  if (!lock.Held() || !ImportFileDigest(path, kind, progress.file)) progress.file.Clear();
  LDataRecord record;
  LShortString file;
  if (!progress.file.IsEmpty() && LReadMiscRecord(profile, kImportProgress, record)) {
    record.GetString("File", "", file);
    const int64_t recorded = record.GetInt64("Recorded", 0);
    if (file == progress.file.c_str() && recorded > 0) progress.recorded = static_cast<uint64_t>(recorded);
  }
  return progress;
}

// Keeps in the open step that the file's documents up to recorded are on file, or, after its
// last document, that nothing of it is left to record. False when the save failed.
bool KeepImportProgress(LProfile& profile, const LImportProgress& progress, uint64_t recorded, bool last) {
  if (progress.file.IsEmpty()) return true;
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  if (last) return !LRecordExists(misc.c_str(), kImportProgress) || LDeleteRecord(misc.c_str(), kImportProgress);
  LDataRecord record;
  record.Bind(misc.c_str(), kImportProgress);
  record.SetString("File", progress.file.c_str());
  record.SetInt64("Recorded", static_cast<int64_t>(recorded));
  return record.Commit();
}

// Records documents[first, end) in one store step: what they write is made durable together (a
// record that several of them change is written once), in an order a crash can stop anywhere (see
// LRecordStoreStep); each recorded one is shown. False, with result's status and reason set and the
// message shown, when a document could not be recorded: the ones before it stay recorded.
bool RecordBatch(std::vector<LImportDocument>& documents, const LImportKind& kind, LProfile& profile, LImportUi& ui,
                 const char* itemsTable, const char* today, LImportProgress& progress, bool last,
                 LXmlImportResult& result) {
  std::vector<std::pair<size_t, LShortString>> recorded;
  bool failed = false, saved = true;
  {
    LRecordStoreStep step;
    for (size_t i = 0; i < documents.size() && !failed; ++i) {
      // Each document's recording reads its settings, accounts and items once.
      LDocumentReadScope reads(profile);
      LShortString number;
      if (!WriteItems(documents[i], kind, itemsTable, today)) {
        result.reason.Assign("the document's items could not be saved");
        failed = true;
      } else if (RecordDocument(documents[i], kind, profile, number, result.reason)) {
        recorded.emplace_back(i, number);
      } else {
        failed = true;
      }
    }
    // The count goes with the documents: without it a second run would record them again.
    if (!KeepImportProgress(profile, progress, progress.recorded + recorded.size(), last && !failed)) {
      step.Abandon();
      recorded.clear();
      result.reason.Assign("the import's progress could not be saved");
      failed = true;
    } else if (!step.Commit()) {
      result.reason.Assign(recorded.size() > 1 ? "the documents could not be saved" : "the document could not be saved");
      failed = true;
      saved = false;  // their numbers stay listed: the documents may be on file
    }
  }
  if (saved) progress.recorded += recorded.size();
  for (auto& [index, number] : recorded) {
    result.numbers.Add(number.c_str());
    if (!saved) continue;
    KeepCustomerAddressBlocks(documents[index], profile);
    if (kind.documentKind == kDocumentInvoice) {
      ui.ShowInvoice(profile, number.c_str());
    } else {
      ui.ShowOrder(profile, number.c_str());
    }
  }
  if (!failed) return true;
  result.status = LXmlImportStatus::kFailed;
  ShowMessage(ui, kind, result.reason.c_str(), false);
  return false;
}

// The import of a file loaded whole (one that is not UTF-8 as it stands).
LXmlImportResult ImportLoaded(const char* path, LProfile& profile, LImportUi& ui, const LImportKind& kind,
                              const char* today) {
  LXmlImportResult result;
  LXmlElement root;
  root.preserve = true;
  LBlockingWaitHandler wait;
  LShortString error;
  if (LLoadXmlFile(root, wait, path ? path : "", error) != 0 || !error.IsEmpty()) {
    result.reason = error;
    ShowMessage(ui, kind, result.reason.c_str(), true);
    return result;
  }
  std::vector<LImportDocument> documents;
  LShortString itemsTable;
  if (!profile.IsOpen()) {
    result.reason.Assign("the business is not open");
  } else if (LCheckImportDocuments(root, kind, profile, today, documents, result.reason) &&
             !profile.m_dataStore->OpenTable(itemsTable, "Items")) {
    result.reason.Assign("the business's items cannot be opened");
    documents.clear();
  }
  if (documents.empty()) {
    ShowMessage(ui, kind, result.reason.c_str(), false);
    return result;
  }
  const LImportProgressLock lock(profile);
  LImportProgress progress = ReadImportProgress(profile, path, kind, lock);
  for (size_t first = std::min<uint64_t>(progress.recorded, documents.size()); first < documents.size();
       first += kDocumentsPerStep) {
    const size_t end = std::min(documents.size(), first + kDocumentsPerStep);
    std::vector<LImportDocument> batch(std::make_move_iterator(documents.begin() + first),
                                       std::make_move_iterator(documents.begin() + end));
    if (!RecordBatch(batch, kind, profile, ui, itemsTable.c_str(), today, progress, end == documents.size(), result))
      return result;
  }
  result.status = LXmlImportStatus::kImported;
  return result;
}

// One top-level node of a streamed file parsed into root, in place of what it held; false with the
// syntax error in error.
bool ParseNode(LXmlElement& root, const LLongString& text, int line, int column, LShortString& error) {
  root.preserve = true;
  LBlockingWaitHandler wait;
  return root.ParseTextAt(wait, text.c_str(), line, column, error) == 0 && error.IsEmpty();
}

// Whether the node is a document element of the kind: its text starts with the element's start tag.
bool IsDocumentNode(const LLongString& text, const char* element) {
  const size_t n = strlen(element);
  if (text.Length() < n + 2 || text.c_str()[0] != '<' || strncmp(text.c_str() + 1, element, n) != 0) return false;
  const char after = text.c_str()[n + 1];
  return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n';
}

// The import of a UTF-8 file, one top-level node at a time, so that its memory does not grow with
// the file: a first reading checks the whole file as the whole-file import does (a NUL anywhere
// first, then the first syntax error, then the first document that fails its checks, then a file
// without documents), a second records the documents a step at a time.
LXmlImportResult Import(const char* path, LProfile& profile, LImportUi& ui, const LImportKind& kind) {
  LXmlImportResult result;
  LShortString today;
  LFormatDate(time(nullptr), today);
  LXmlNodeStream stream;
  LShortString error;
  if (stream.Open(path ? path : "", error) != 0) {
    result.reason = error;
    ShowMessage(ui, kind, result.reason.c_str(), true);
    return result;
  }
  if (stream.WholeLoadNeeded()) return ImportLoaded(path, profile, ui, kind, today.c_str());

  LXmlElement root;
  LLongString text;
  LShortString syntax, checks, found;
  uint64_t count = 0;
  int line = 0, column = 0, rc = 0;
  {
  // The first reading only checks (the second checks each document again before it records it),
  // so its documents share one reading of the settings, accounts and items.
  std::optional<LDocumentReadScope> reads;
  if (profile.IsOpen()) reads.emplace(profile);
  while ((rc = stream.Next(text, &line, &column, error)) == 0) {
    if (!syntax.IsEmpty()) continue;  // only a NUL further on can come before it
    if (!ParseNode(root, text, line, column, syntax)) continue;
    if (!checks.IsEmpty() || !profile.IsOpen()) continue;
    const LXmlElement* node = root.FirstChild();
    if (node && !node->IsText() && strcmp(node->Name(), kind.element) == 0) {
      std::vector<LImportDocument> documents;
      if (!LCheckImportDocuments(root, kind, profile, today.c_str(), documents, checks)) {
        if (checks.IsEmpty()) checks.Assign(" ");  // a required element was missing: no reason to give
        continue;
      }
      ++count;
    } else if (node && found.IsEmpty() && !node->IsText() && node->Name()[0] != '?' && node->Name()[0] != '!') {
      found.Assign(node->Name());
    }
  }
  }
  if (rc == 2 || !syntax.IsEmpty()) {
    result.reason = rc == 2 ? error : syntax;
    ShowMessage(ui, kind, result.reason.c_str(), true);
    return result;
  }
  LShortString itemsTable;
  if (!profile.IsOpen()) {
    result.reason.Assign("the business is not open");
  } else if (!checks.IsEmpty()) {
    result.reason.Assign(checks.c_str()[0] == ' ' ? "" : checks.c_str());
  } else if (count == 0) {
    char message[LShortString::kSize];
    if (!found.IsEmpty()) {
      LFormatToBuffer(message, sizeof message, "the file should hold <%s> elements, but its top element is <%s>",
                      kind.element, found.c_str());
    } else {
      LFormatToBuffer(message, sizeof message, "the file should hold <%s> elements, but it holds none", kind.element);
    }
    result.reason.Assign(message);
  } else if (!profile.m_dataStore->OpenTable(itemsTable, "Items")) {
    result.reason.Assign("the business's items cannot be opened");
  }
  if (!result.reason.IsEmpty() || !checks.IsEmpty() || count == 0 || itemsTable.IsEmpty()) {
    ShowMessage(ui, kind, result.reason.c_str(), false);
    return result;
  }

  // The second reading records what the first checked. A file changed in between is checked
  // again document by document, and the first that fails ends the import there.
  if (stream.Open(path, error) != 0) {
    result.reason = error;
    result.status = LXmlImportStatus::kFailed;
    ShowMessage(ui, kind, result.reason.c_str(), true);
    return result;
  }
  std::vector<LImportDocument> batch;
  // The documents of one step share one reading of the settings, accounts and items, from their
  // checks to their recording; the next step reads them afresh.
  std::optional<LDocumentReadScope> reads;
  const auto failedReading = [&](const LShortString& reason) {
    result.reason = reason;
    result.status = LXmlImportStatus::kFailed;
    ShowMessage(ui, kind, result.reason.c_str(), false);
    return result;
  };
  // The documents an earlier run of the same file recorded are passed over.
  const LImportProgressLock lock(profile);
  LImportProgress progress = ReadImportProgress(profile, path, kind, lock);
  uint64_t passed = 0;
  const uint64_t onFile = progress.recorded;
  while ((rc = stream.Next(text, &line, &column, error)) == 0) {
    if (!IsDocumentNode(text, kind.element)) continue;
    if (passed < onFile) {
      ++passed;
      continue;
    }
    if (!reads) reads.emplace(profile);
    if (!ParseNode(root, text, line, column, error)) return failedReading(error);
    std::vector<LImportDocument> documents;
    if (!LCheckImportDocuments(root, kind, profile, today.c_str(), documents, error)) return failedReading(error);
    for (LImportDocument& document : documents) batch.push_back(std::move(document));
    if (batch.size() < kDocumentsPerStep) continue;
    // Whether this step records the file's last document shows only at the next node.
    if (!RecordBatch(batch, kind, profile, ui, itemsTable.c_str(), today.c_str(), progress, false, result))
      return result;
    batch.clear();
    reads.reset();
  }
  if (rc == 2) return failedReading(error);
  // The last step, or one that only removes the progress after a last full step.
  if (!RecordBatch(batch, kind, profile, ui, itemsTable.c_str(), today.c_str(), progress, true, result)) return result;
  result.status = LXmlImportStatus::kImported;
  return result;
}

}  // namespace

LXmlImportResult ImportInvoicesFromXml(const char* path, LProfile& profile, LImportUi& ui) {
  return Import(path, profile, ui, kLInvoiceImport);
}

LXmlImportResult ImportOrdersFromXml(const char* path, LProfile& profile, LImportUi& ui) {
  return Import(path, profile, ui, kLOrderImport);
}

void LFormatXmlImportAnswer(const LXmlImportResult& result, bool invoices, LLongString& out) {
  if (result.status == LXmlImportStatus::kImported) {
    out.AssignText("OK");
    return;
  }
  out.AssignText("ERROR: ");
  out.Append(invoices ? kLInvoiceImport.messageTitle : kLOrderImport.messageTitle);
  if (!result.reason.IsEmpty()) {
    out.Append(": ");
    out.Append(result.reason.c_str());
  }
  if (result.status == LXmlImportStatus::kFailed && result.numbers.Count() > 0) {
    out.Append("; recorded:");
    for (uint64_t i = 0; i < result.numbers.Count(); ++i) {
      out.Append(" ");
      out.Append(result.numbers[i]);
    }
  }
  // One line, whatever the reason quotes from the file.
  for (uint64_t i = 0; i < out.Length(); ++i) {
    if (static_cast<unsigned char>(out.Data()[i]) < 32) out.Data()[i] = ' ';
  }
}
