// The writing half of the XML document import, after the whole file was checked
// (xml_import_reader.cpp): the item records, the recorded document with its stock and ledger
// posting, the message and the answer; then the two entry points.
#include "business/import/xml_import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <ctime>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/item_stock.h"
#include "business/import/import_ui.h"
#include "business/import/import_steps.h"
#include "business/import/xml_import_reader.h"
#include "business/ledger/invoice_posting.h"
#include "business/records/document_numbers.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_read_scope.h"
#include "foundation/text/format.h"
#include "foundation/threads/parallel_parts.h"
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
  if (kind.documentKind != LDocumentKind::kInvoice) {
    if (!RecordDocumentFromFields(profile, LDocumentKind::kOrder, *document.record, number)) {
      reason.Assign("the document could not be recorded");
      number.Clear();
      return false;
    }
    ReduceStockForDocument(profile, LDocumentKind::kOrder, number.c_str());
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
    // The step's invoices are posted together before it commits: each account's balances move
    // once for all of them.
    LSalesPostingBatch postings(profile);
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
    LShortString posting;
    if (!postings.Post(posting)) {
      // A document without its transaction is never left on file: the step goes whole.
      step.Abandon();
      recorded.clear();
      result.reason = posting;
      failed = true;
    } else if (!KeepImportProgress(profile, progress, progress.recorded + recorded.size(), last && !failed)) {
      // The count goes with the documents: without it a second run would record them again.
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
  // A customer's blocks are kept once a step: the first of its documents stores them.
  std::unordered_set<std::string> blocksKept;
  for (auto& [index, number] : recorded) {
    if (result.recorded++ < kLXmlImportNumbersListed) result.numbers.Add(number.c_str());
    result.lastNumber = number;
    if (!saved) continue;
    const LImportDocument& document = documents[index];
    const bool fromCustomer = document.billingFromCustomer || document.shippingFromCustomer;
    if (fromCustomer && blocksKept.insert(std::string(document.customer.c_str()) + (document.billingFromCustomer ? "b" : "") +
                                          (document.shippingFromCustomer ? "s" : "")).second)
      KeepCustomerAddressBlocks(document, profile);
    ui.ShowDocument(kind.documentKind, profile, number.c_str());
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
  size_t stepDocuments = kLImportFirstStepDocuments;
  for (size_t first = std::min<uint64_t>(progress.recorded, documents.size()); first < documents.size();
       first += stepDocuments, stepDocuments = LNextImportStepDocuments(stepDocuments)) {
    const size_t end = std::min(documents.size(), first + stepDocuments);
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

// The first reading of a streamed file: every top-level node parsed and every document checked,
// nothing written. The nodes are independent, so a few threads parse and check them while this
// thread reads the file; what counts is what a reading in file order would have found first: the
// first syntax error, else the first document that fails its checks, else whether the file holds
// any document and the first other element. The nodes waiting for a thread are bounded (a count
// and their bytes), so its memory does not grow with the file.
class LImportFirstReading {
 public:
  LImportFirstReading(LProfile& profile, const LImportKind& kind, const char* today)
      : m_profile(profile), m_kind(kind), m_today(today) {}

  // Reads the stream to its end: its result (1 at the end, 2 with error set, as LXmlNodeStream::Next).
  int Run(LXmlNodeStream& stream, LShortString& error) {
    const size_t helpers = LParallelPartCount(kMaxWaiting, 1, kHelpers + 1) - 1;
    int rc = 0;
    LRunParallelParts(helpers + 1, [&](size_t part) {
      if (part == 0) {
        rc = ReadNodes(stream, error);
      } else {
        CheckNodes();
      }
    });
    return rc;
  }

  void Results(LShortString& syntax, LShortString& checks, LShortString& found, uint64_t& count) const {
    syntax = m_syntax.reason;
    checks = m_checks.reason;
    found = m_found.reason;
    count = m_count;
  }

 private:
  static constexpr size_t kHelpers = 3;
  static constexpr size_t kMaxWaiting = 64;
  static constexpr size_t kMaxWaitingBytes = 8u << 20;

  struct Node {
    uint64_t index = 0;
    LLongString text;
    int line = 0, column = 0;
  };
  // The earliest node (in file order) that found a thing, and its words.
  struct First {
    uint64_t index = UINT64_MAX;
    LShortString reason;
    void Offer(uint64_t at, const char* words) {
      if (at >= index) return;
      index = at;
      reason.Assign(words);
    }
  };

  int ReadNodes(LXmlNodeStream& stream, LShortString& error) {
    std::optional<LImportReadScope> reads;
    if (m_profile.IsOpen()) reads.emplace(m_profile);
    int rc = 0;
    uint64_t index = 0;
    Node node;
    while ((rc = stream.Next(node.text, &node.line, &node.column, error)) == 0) {
      node.index = index++;
      std::unique_lock<std::mutex> lock(m_mutex);
      // Past a syntax error only a NUL further on counts: the nodes are not parsed.
      if (node.index > m_syntax.index) continue;
      if (m_waiting.size() >= kMaxWaiting || (m_waitingBytes >= kMaxWaitingBytes && !m_waiting.empty())) {
        // The helpers are behind (or none could start): this thread checks one itself.
        Node mine = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= mine.text.Length();
        lock.unlock();
        Check(mine);
        lock.lock();
      }
      m_waitingBytes += node.text.Length();
      m_waiting.push_back(std::move(node));
      node = Node();
      m_changed.notify_one();
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_ended = true;
    }
    m_changed.notify_all();
    CheckNodes();  // what is left, beside the helpers
    return rc;
  }

  // Checks waiting nodes until the reading ended and none is left.
  void CheckNodes() {
    std::optional<LImportReadScope> reads;
    if (m_profile.IsOpen()) reads.emplace(m_profile);
    for (;;) {
      Node node;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended || !m_waiting.empty(); });
        if (m_waiting.empty()) return;
        node = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= node.text.Length();
      }
      Check(node);
    }
  }

  // Parses one node and checks it when it is a document. Each thread keeps its own reading of the
  // settings, accounts, items and customers for all the nodes it checks (see CheckNodes).
  void Check(const Node& node) {
    LXmlElement root;
    LShortString syntax;
    if (!ParseNode(root, node.text, node.line, node.column, syntax)) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_syntax.Offer(node.index, syntax.c_str());
      return;
    }
    if (!m_profile.IsOpen()) return;
    const LXmlElement* element = root.FirstChild();
    if (!element || element->IsText()) return;
    if (strcmp(element->Name(), m_kind.element) == 0) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (node.index > m_checks.index) return;  // an earlier document failed already
      }
      std::vector<LImportDocument> documents;
      LShortString reason;
      const bool good = LCheckImportDocuments(root, m_kind, m_profile, m_today, documents, reason);
      std::lock_guard<std::mutex> lock(m_mutex);
      if (good) {
        ++m_count;
      } else {
        m_checks.Offer(node.index, reason.IsEmpty() ? " " : reason.c_str());  // " ": a required element was missing
      }
    } else if (element->Name()[0] != '?' && element->Name()[0] != '!') {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_found.Offer(node.index, element->Name());
    }
  }

  LProfile& m_profile;
  const LImportKind& m_kind;
  const char* m_today;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Node> m_waiting;
  size_t m_waitingBytes = 0;
  bool m_ended = false;
  First m_syntax, m_checks, m_found;
  uint64_t m_count = 0;
};

// A document node of the second reading, waiting for the check of its step.
struct LImportStepNode {
  LLongString text;
  int line = 0, column = 0;
};

// Parses and checks a step's document nodes, a few threads at once (each with its own reading of
// the settings, accounts, items and customers), as the second reading checks them: the first
// reading checked the accounts the postings reach, and a posting refuses one that went since, and
// its step with it. The documents go into batch in file order. False with error set to what a
// reading in file order would have met first: a syntax error or a document that fails its checks.
bool CheckStepNodes(const std::vector<LImportStepNode>& nodes, const LImportKind& kind, LProfile& profile,
                    const char* today, std::vector<LImportDocument>& batch, LShortString& error) {
  struct Checked {
    std::vector<LImportDocument> documents;
    LShortString error;
    bool good = false;
  };
  std::vector<Checked> checked(nodes.size());
  LRunParallelRanges(nodes.size(), LParallelPartCount(nodes.size(), 32), [&](size_t, size_t first, size_t last) {
    LImportReadScope reads(profile);
    for (size_t i = first; i < last; ++i) {
      LXmlElement root;
      Checked& out = checked[i];
      out.good = ParseNode(root, nodes[i].text, nodes[i].line, nodes[i].column, out.error) &&
                 LCheckImportDocuments(root, kind, profile, today, out.documents, out.error,
                                       LImportPostingCheck::kLeftToPosting);
      if (!out.good) return;  // what comes after it in file order is not needed
    }
  });
  for (Checked& node : checked) {
    if (!node.good) {
      error = node.error;
      return false;
    }
    for (LImportDocument& document : node.documents) batch.push_back(std::move(document));
  }
  return true;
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

  LLongString text;
  LShortString syntax, checks, found;
  uint64_t count = 0;
  int line = 0, column = 0, rc = 0;
  {
    LImportFirstReading first(profile, kind, today.c_str());
    rc = first.Run(stream, error);
    first.Results(syntax, checks, found, count);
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
  std::vector<LImportStepNode> nodes;
  // The documents of one step share one reading of the settings, accounts, items and customers
  // for their recording; the next step reads them afresh.
  std::optional<LImportReadScope> reads;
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
  size_t stepDocuments = kLImportFirstStepDocuments;
  while ((rc = stream.Next(text, &line, &column, error)) == 0) {
    if (!IsDocumentNode(text, kind.element)) continue;
    if (passed < onFile) {
      ++passed;
      continue;
    }
    nodes.push_back({text, line, column});
    if (nodes.size() < stepDocuments) continue;
    if (!CheckStepNodes(nodes, kind, profile, today.c_str(), batch, error)) return failedReading(error);
    nodes.clear();
    // Whether this step records the file's last document shows only at the next node.
    reads.emplace(profile);
    if (!RecordBatch(batch, kind, profile, ui, itemsTable.c_str(), today.c_str(), progress, false, result))
      return result;
    batch.clear();
    reads.reset();
    stepDocuments = LNextImportStepDocuments(stepDocuments);
  }
  if (rc == 2) return failedReading(error);
  if (!CheckStepNodes(nodes, kind, profile, today.c_str(), batch, error)) return failedReading(error);
  reads.emplace(profile);
  // The last step, or one that only removes the progress after a last full step.
  if (!RecordBatch(batch, kind, profile, ui, itemsTable.c_str(), today.c_str(), progress, true, result)) return result;
  result.status = LXmlImportStatus::kImported;
  return result;
}

}  // namespace

LXmlImportResult ImportDocumentsFromXml(LDocumentKind kind, const char* path, LProfile& profile, LImportUi& ui) {
  if (kind == LDocumentKind::kInvoice) return Import(path, profile, ui, kLInvoiceImport);
  if (kind == LDocumentKind::kOrder) return Import(path, profile, ui, kLOrderImport);
  return LXmlImportResult{};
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
    if (result.recorded > result.numbers.Count()) {
      char more[LShortString::kSize + 64];
      LFormatToBuffer(more, sizeof more, " and %llu more, the last %s",
                      static_cast<unsigned long long>(result.recorded - result.numbers.Count()),
                      result.lastNumber.c_str());
      out.Append(more);
    }
  }
  // One line, whatever the reason quotes from the file.
  for (uint64_t i = 0; i < out.Length(); ++i) {
    if (static_cast<unsigned char>(out.Data()[i]) < 32) out.Data()[i] = ' ';
  }
}
