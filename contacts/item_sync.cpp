#include "contacts/item_sync.h"

#include <fcntl.h>
#include <sys/file.h>  // LOCK_EX
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/client_stock_queue.h"
#include "business/documents/customer_balance.h"
#include "business/records/record_keys.h"
#include "foundation/files/csv.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/cipher.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"
#include "net/http_client.h"
#include "net/http_transfer.h"
#include "net/net_error.h"
#include "net/socket_ops.h"
#include "net/socket_stream.h"

namespace {

constexpr const char kQuantityNotSupported[] = "Quantity Change Not Supported\n";
constexpr const char kQuantityDone[] = "Quantity Change Successful\n";
constexpr const char kInvalidItemName[] = "Quantity change failed -- invalid item name:";
constexpr const char kTestDone[] = "Connection test successful.\n";
// Items applied per store step: each step is all or nothing and costs one sync of what it wrote
// (and a few threads that sync its files together), so a long list goes in large steps; the items
// of a step stay locked until it commits, a fraction of a second.
constexpr int kItemsPerStep = 2048;
// The largest stock count or level the list may carry.
constexpr double kMaxQuantity = 1e12;

int64_t Now(const LItemSyncState& state) { return state.now ? state.now() : static_cast<int64_t>(time(nullptr)); }

void SetError(LItemSyncState& state, const char* text) { state.error = text; }

template <typename... Args>
void SetErrorFormat(LItemSyncState& state, const char* format, const Args&... args) {
  LFormatShortText(state.error, format, args...);
}

void UnableToConnect(LItemSyncState& state, const LItemSyncSettings& settings) {
  SetErrorFormat(state, "Unable to connect to %s through port %d.", settings.address.c_str(), settings.port);
}

bool SyncTable(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "SyncItems");
}

// Takes the change of a pending item (its records taken into this cycle) off the queue, all
// together: a record that holds changes of other items as well keeps those.
void DeleteTakenRecords(const LProfile& profile, const LItemSyncState::Pending& pending) {
  LShortString folder;
  if (!SyncTable(profile, folder)) return;
  LDataRecord record;
  if (pending.records.size() == 1 && !LIsStoreStepOpen()) {
    // One record that holds this change alone: its removal is one unlink, durable with one sync
    // of the folder, where a store step would sync its journal first.
    const char* key = pending.records.front().c_str();
    if (record.Load(folder.c_str(), key) && !LTakeClientStockChange(record, pending.code.c_str())) {
      record.AttachStorage(nullptr);  // goes whole: the record left without the change is not saved
      if (LDeleteRecord(folder.c_str(), key) && !LSyncStoreFolder(folder.c_str()))
        LLogErrorFormat("Sent stock changes of %s could not be taken off the queue", pending.code.c_str());
      return;
    }
    record.AttachStorage(nullptr);  // taken apart in the step below
    record.Reset();
  }
  LRecordStoreStep step;
  for (const std::string& key : pending.records) {
    const bool others = record.Load(folder.c_str(), key.c_str()) && LTakeClientStockChange(record, pending.code.c_str());
    if (others && !record.Commit())
      LLogErrorFormat("Sent stock changes of %s could not be taken off the queue", pending.code.c_str());
    if (!others) record.AttachStorage(nullptr);  // deleted below, not saved first
    record.Reset();
    if (!others) (void)LDeleteRecord(folder.c_str(), key.c_str());
  }
  if (!step.Commit()) LLogErrorFormat("Sent stock changes of %s could not be taken off the queue", pending.code.c_str());
}

// Whole-text comparison of a reply held in a 260-byte buffer.
bool ReplyIs(const char* reply, const char* text) { return strcmp(reply, text) == 0; }

// The reply of one quantity-change request (the raw reply, at most 259 bytes).
int AskServer(LWaitHandler* wait, const LItemSyncState& state, const LShortString& url, char* reply, size_t size) {
  reply[0] = '\0';
  const int rc = LHttpGet(wait, url.c_str(), reply, size, state.replyMs);
  return rc == 1 ? 1 : 0;  // any other failure shows as an empty or wrong reply
}

// One line of the item list, checked.
struct ListLine {
  LShortString code;
  int64_t cost = 0;
  int64_t value = 0;
  LLongString description;
  double quantity = 0;
  bool untaxed = false;
  bool hasIdeal = false, hasWarn = false;
  double ideal = 0, warn = 0;
};

bool ReadQuantityItemSync(const char* text, double* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const double value = strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end || !std::isfinite(value) || std::fabs(value) > kMaxQuantity) return false;
  *out = value;
  return true;
}

// False for a line that is not eight fields of the right forms. The CSV reader gives no empty last
// field for a line ending in ',', so the two optional levels may be missing at the end.
bool ParseListLine(const LProfile& profile, const char* itemsFolder, const char* text, ListLine& line) {
  std::vector<LLongString> fields;
  for (LCsvFieldTokenizer t(text); !t.AtEnd(); t.Next()) {
    if (fields.size() == 8) return false;
    fields.emplace_back(t.FieldText());
  }
  if (fields.size() < 6) return false;
  fields.resize(8);
  if (fields[0].Length() > LShortString::kMaxLength || LCheckRecordKey(itemsFolder, fields[0].c_str()) != LKeyCheck::kOk)
    return false;
  line.code = fields[0].c_str();
  if (!profile.ParseMoneyChecked(fields[1].c_str(), &line.cost) ||
      !profile.ParseMoneyChecked(fields[2].c_str(), &line.value))
    return false;
  line.description = fields[3];
  if (!ReadQuantityItemSync(fields[4].c_str(), &line.quantity)) return false;
  line.untaxed = fields[5].c_str()[0] == '1';
  line.hasIdeal = !fields[6].IsEmpty();
  line.hasWarn = !fields[7].IsEmpty();
  if (line.hasIdeal && !ReadQuantityItemSync(fields[6].c_str(), &line.ideal)) return false;
  if (line.hasWarn && !ReadQuantityItemSync(fields[7].c_str(), &line.warn)) return false;
  return true;
}

// Calls use(line) for each non-empty line of the list file; false at the first line that does not
// read (its number in *bad) or when use returns false.
template <typename Use>
bool ForEachListLine(const LProfile& profile, const char* itemsFolder, const char* path, int* bad, Use use) {
  FILE* file = fopen(path, "re");
  if (!file) return false;
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  int number = 0;
  bool ok = true;
  while ((length = getline(&buffer, &capacity, file)) >= 0) {
    ++number;
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = '\0';
    if (length == 0) continue;
    // A line far longer than eight short fields can be is damage, not an item.
    ListLine line;
    if (static_cast<size_t>(length) != strlen(buffer) || length > 65536 ||
        !ParseListLine(profile, itemsFolder, buffer, line) || !use(line)) {
      *bad = number;
      ok = false;
      break;
    }
  }
  free(buffer);
  fclose(file);
  return ok;
}

// True when the file ends with a line end (or is empty): a list cut by a dropped connection does not.
bool EndsWithWholeLine(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const off_t size = lseek(fd, 0, SEEK_END);
  char last = '\n';
  const bool ok = size >= 0 && (size == 0 || pread(fd, &last, 1, size - 1) == 1);
  close(fd);
  return ok && last == '\n';
}

void ApplyListLine(const char* itemsFolder, const ListLine& line) {
  LDataRecord item;
  if (!item.Load(itemsFolder, line.code.c_str())) {
    item.Bind(itemsFolder, line.code.c_str());
    item.SetString("Name", line.code.c_str());
    item.SetString("Sync", "1");
  }
  item.SetString("ManageInventory", "1");
  item.SetInt64("Value", line.value);
  item.SetString("Description", line.description.c_str());
  item.SetDouble("Quantity", line.quantity);
  item.SetInt64("Cost", line.cost);
  if (line.untaxed) item.SetInt("TaxRate", 1);
  if (line.hasIdeal) item.SetDouble("IdealQuantity", line.ideal);
  if (line.hasWarn) item.SetDouble("WarnQuantity", line.warn);
  if (!item.Commit()) LLogErrorFormat("Item %s of the stock server could not be saved", line.code.c_str());
}

// Applies a checked list file: every line, then (full list) the deletion of synchronised items it
// no longer holds. Store steps of kItemsPerStep items.
void ApplyList(LWaitHandler* wait, const LProfile& profile, const char* itemsFolder, const char* path, int lines,
               bool full) {
  std::unordered_set<std::string> codes;
  int done = 0;
  int bad = 0;
  {
    auto step = std::make_unique<LRecordStoreStep>();
    (void)ForEachListLine(profile, itemsFolder, path, &bad, [&](const ListLine& line) {
      ApplyListLine(itemsFolder, line);
      if (full) codes.insert(line.code.c_str());
      if (++done % kItemsPerStep == 0) {
        if (!step->Commit()) LLogErrorFormat("Items of the stock server could not be made durable");
        step.reset();  // ended before the next begins, which would otherwise nest in it
        step = std::make_unique<LRecordStoreStep>();
        if (wait && lines > 0) wait->SetProgress(static_cast<double>(done) / lines);
      }
      return true;
    });
    if (!step->Commit()) LLogErrorFormat("Items of the stock server could not be made durable");
  }
  if (!full) return;
  // Only the items the list does not hold are read, to see whether they came from the server.
  std::vector<std::string> gone;
  LDirectoryScanner files;
  LShortString key;
  LDataRecord item;
  for (bool more = files.FindFirstIn(itemsFolder, "*.dat"); more; more = files.FindNext()) {
    if (!LRecordKeyOfFileName(files.GetName(), key) || codes.count(key.c_str())) continue;
    if (LDataRecord::ReadFile(itemsFolder, key.c_str(), &item) && item.GetBool("Sync", false))
      gone.emplace_back(key.c_str());
  }
  item.Reset();
  // In steps of kItemsPerStep as well: a kept deletion holds its file open and locked until the
  // commit, and a list that drops most of a large shop's items must not run out of descriptors.
  for (size_t first = 0; first < gone.size(); first += kItemsPerStep) {
    LRecordStoreStep step;
    for (size_t i = first; i < gone.size() && i < first + kItemsPerStep; ++i)
      (void)LDeleteRecord(itemsFolder, gone[i].c_str());
    if (!step.Commit()) LLogErrorFormat("The items the stock server no longer lists could not all be deleted");
  }
}

// An exclusive lock on the business's sync lock file, held for one cycle.
class CycleLock {
 public:
  explicit CycleLock(const LProfile& profile) {
    const std::string path = std::string(profile.DataFolder()) + "/ItemSync.lock";
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A child forked meanwhile holds the lock of a closed descriptor until its exec: waited for.
    if (m_fd >= 0 && LLockFile(m_fd, LOCK_EX | LOCK_NB, 2000) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~CycleLock() {
    if (m_fd >= 0) close(m_fd);
  }
  CycleLock(const CycleLock&) = delete;
  CycleLock& operator=(const CycleLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace

void LReadItemSyncSettings(const LProfile& profile, LItemSyncSettings& settings) {
  settings = LItemSyncSettings();
  LDataRecord options;
  if (!LReadMiscRecord(profile, kMiscOptions, options)) return;
  options.GetString("ServerAddress", "", settings.address);
  settings.port = options.GetInt("ServerPort", 0) & 0xFFFF;
  options.GetString("ClientAuthKey", "", settings.key);
  LDecipherSettingValue(settings.key);
  options.GetString("ClientLocation", "", settings.location);
}

bool LSetClientAuthKey(LProfile& profile, const char* key) {
  LLongString stored;
  if (!LEncipherSettingValue(stored, key ? key : "")) return false;
  LShortString misc;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(misc, kMiscTable)) return false;
  return SetExistingRecordText(misc.c_str(), kMiscOptions, "ClientAuthKey", stored.c_str());
}

void LEscapeItemSyncText(const char* text, LShortString& out) {
  out.Clear();
  LLongString one;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    one.Clear();
    LAppendUrlEncodedChar(one, *p);
    if (out.Length() + one.Length() > LShortString::kMaxLength) break;
    out.Append(one.c_str());
  }
}

int SendQuantityChanges(LWaitHandler* wait, LItemSyncState& state) {
  LItemSyncSettings settings;
  LReadItemSyncSettings(*state.business, settings);
  LWaitHandler::FormatStatusText(wait, 0, "Attempting to connect to %s through port %d.", settings.address.c_str(),
                                 settings.port);
  LShortString address, key, location;
  LEscapeItemSyncText(settings.address.c_str(), address);
  LEscapeItemSyncText(settings.key.c_str(), key);
  LEscapeItemSyncText(settings.location.c_str(), location);
  char reply[260];
  LShortString url;
  if (state.test) {
    LFormatShortText(url, "%s:%d/link-quantitychange?auth=%s&loc=%s&test=1", address.c_str(), settings.port,
                     key.c_str(), location.c_str());
    if (AskServer(wait, state, url, reply, sizeof reply) == 1) return 1;
    if (ReplyIs(reply, kQuantityNotSupported) || ReplyIs(reply, kTestDone)) return 0;
    if (*reply)
      SetError(state, reply);
    else
      UnableToConnect(state, settings);
    return 2;
  }
  const size_t count = state.pending.size();
  if (count == 0) return 0;
  wait->SetStatusText("Sending quantity change data...", 0);
  // The changes delivered so far leave the pending list together on the way out: one at a time
  // from its front would move the rest for each.
  struct DropDelivered {
    std::vector<LItemSyncState::Pending>& pending;
    size_t delivered = 0;
    ~DropDelivered() { pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(delivered)); }
  } drop{state.pending};
  for (size_t round = 0; round < count; ++round) {
    if (wait->Idle()) return 1;
    const LItemSyncState::Pending& first = state.pending[drop.delivered];
    auto delivered = [&] {
      DeleteTakenRecords(*state.business, first);
      ++drop.delivered;
      wait->SetProgress(static_cast<double>(round + 1) / static_cast<double>(count));
    };
    if (std::fabs(first.quantity) <= std::ldexp(1.0, -52)) {
      delivered();  // nothing to tell the server
      continue;
    }
    LShortString item;
    LEscapeItemSyncText(first.code.c_str(), item);
    LFormatShortText(url, "%s:%d/link-quantitychange?auth=%s&item=%s&loc=%s&qty=%f", address.c_str(), settings.port,
                     key.c_str(), item.c_str(), location.c_str(), first.quantity);
    if (AskServer(wait, state, url, reply, sizeof reply) == 1) return 1;
    if (round == 0 && ReplyIs(reply, kQuantityNotSupported)) {
      // The server keeps no counts from its clients: the queue has nothing to wait for.
      for (size_t i = drop.delivered; i < state.pending.size(); ++i) DeleteTakenRecords(*state.business, state.pending[i]);
      drop.delivered = state.pending.size();
      return 0;
    }
    if (ReplyIs(reply, kQuantityDone) || strncmp(reply, kInvalidItemName, sizeof kInvalidItemName - 1) == 0) {
      delivered();
      continue;
    }
    if (*reply)
      SetError(state, reply);
    else
      UnableToConnect(state, settings);
    return 2;
  }
  return 0;
}

int DownloadItemSync(LWaitHandler* wait, LItemSyncState& state) {
  LProfile& profile = *state.business;
  LItemSyncSettings settings;
  LReadItemSyncSettings(profile, settings);
  LWaitHandler::FormatStatusText(wait, 0, "Attempting to connect to %s through port %d.", settings.address.c_str(),
                                 settings.port);
  const int64_t now = Now(state);
  const bool full = state.lastFullDownload == 0 || now - state.lastFullDownload > 86400;
  LShortString since;
  if (!full) {
    if (now - state.lastDownload < 900) return 0;
    LFormatShortText(since, "&sinceseconds=%ld", static_cast<long>(now - state.lastDownload + 1));
  }
  LResolvedHost host;
  LResolveHost(&host, settings.address.c_str());
  host.port = static_cast<uint16_t>(settings.port);
  LSocketStream stream;
  int rc = host.count == 0 ? 2 : stream.ConnectToHost(wait, settings.address.c_str(), host, state.connectMs);
  if (rc != 0) {
    UnableToConnect(state, settings);
    return rc;
  }
  LShortString address, key, location;
  LEscapeItemSyncText(settings.address.c_str(), address);
  LEscapeItemSyncText(settings.key.c_str(), key);
  LEscapeItemSyncText(settings.location.c_str(), location);
  std::string query = std::string("auth=") + key.c_str() + since.c_str() + (state.test ? "&test=1" : "") + "&loc=" +
                      location.c_str();
  LLongString request;
  LBuildHttpRequestHead({.target = "/link-sync", .query = query.c_str(), .host = address.View()}, request);
  std::fill(query.begin(), query.end(), '\0');  // it held the key
  rc = stream.SendAll(wait, request.c_str(), request.Length(), state.replyMs);
  std::fill(request.Data(), request.Data() + request.Length(), '\0');
  if (rc != 0) {
    SetError(state, "Server failed to accept incoming transmission.");
    return rc;
  }
  LShortString line;
  rc = stream.ReadLine(wait, &line, state.lineMs, 1024);
  if (rc == 1) return 1;
  if (rc != 0) {
    SetError(state, "Server failed to respond to connection attempt.");
    return 2;
  }
  if (line == "Connection test successful." || line == "No New Items") {
    if (!state.test) state.lastDownload = now;
    return 0;
  }
  if (!(line == "Connection Accepted")) {
    SetError(state, line.c_str());
    return 2;
  }
  wait->SetStatusText("Connection established -- downloading item data...", 0);
  // A private file of this business for this download.
  std::string path = std::string(profile.DataFolder()) + "/itemsync.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) {
    SetError(state, "File download failed.");
    return 2;
  }
  close(fd);
  rc = LHttpReceiveDownloadOnStream(wait, &stream, path.c_str(), state.maxListBytes);
  const bool tooLarge = stream.LastError() == LNetError::kHttpBodyTooLarge;
  stream.Close();
  struct Remove {
    const std::string& path;
    ~Remove() { unlink(path.c_str()); }
  } remove{path};
  if (rc == 1) return 1;
  if (rc != 0) {
    if (tooLarge)
      SetErrorFormat(state, "The item list from the stock server is larger than %d MB; no item was changed.",
                     static_cast<int>(state.maxListBytes >> 20));
    else
      SetError(state, "File download failed.");
    return 2;
  }
  wait->SetStatusText("Item data downloaded -- processing file...", 0);
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) {
    SetError(state, "The items could not be opened.");
    return 2;
  }
  // Checked whole before anything is applied: a cut or damaged list changes nothing.
  int lines = 0, bad = 0;
  const bool whole = EndsWithWholeLine(path.c_str());
  if (!whole || !ForEachListLine(profile, items.c_str(), path.c_str(), &bad, [&](const ListLine&) {
        ++lines;
        return true;
      })) {
    if (!whole || bad == 0)
      SetError(state, "The item list from the stock server arrived incomplete; no item was changed.");
    else
      SetErrorFormat(state, "Line %d of the item list from the stock server is damaged; no item was changed.", bad);
    return 2;
  }
  ApplyList(wait, profile, items.c_str(), path.c_str(), lines, full);
  // Only a list that was applied counts as downloaded, so a failed one is asked for again whole.
  if (full) state.lastFullDownload = now;
  state.lastDownload = now;
  return 0;
}

bool RunItemSyncCycle(LWaitHandler* wait, LItemSyncState& state, bool woken, LLongString& notice) {
  notice.Clear();
  state.error.Clear();
  CycleLock lock(*state.business);
  if (!lock.Held()) return false;
  LShortString folder;
  const bool haveTable = SyncTable(*state.business, folder);
  bool queued = false;
  if (haveTable && !woken) {
    LDataTableScan probe(folder.c_str());
    queued = probe.Record().IsBound();
  }
  if (haveTable && (woken || queued)) {
    state.pending.clear();
    {
      // Every record read now is marked as taken into this cycle, in steps of kItemsPerStep;
      // records queued meanwhile carry no mark and wait for the next cycle.
      auto step = std::make_unique<LRecordStoreStep>();
      int marked = 0;
      std::unordered_map<std::string, size_t> indexOf;  // item code -> its place in pending
      LDataRecord record;
      std::vector<std::pair<std::string, double>> changes;
      for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) {
        LReadClientStockChanges(record, changes);
        if (changes.empty()) continue;
        for (const auto& [code, quantity] : changes) {
          const auto [at, added] = indexOf.emplace(code, state.pending.size());
          if (added) state.pending.push_back({code, 0, {}});
          LItemSyncState::Pending* entry = &state.pending[at->second];
          entry->quantity += quantity;
          if (entry->records.empty() || entry->records.back() != record.Key()) entry->records.emplace_back(record.Key());
        }
        record.SetString("SafeToDelete", "1");
        if (!record.Commit()) LLogErrorFormat("Queued stock change %s could not be marked", record.Key());
        if (++marked % kItemsPerStep == 0) {
          if (!step->Commit()) LLogErrorFormat("The queued stock changes could not be marked");
          step.reset();
          step = std::make_unique<LRecordStoreStep>();
        }
      }
      record.Reset();
      if (!step->Commit()) LLogErrorFormat("The queued stock changes could not be marked");
    }
    LShortString kept;
    if (SendQuantityChanges(wait, state) != 0) kept = state.error;
    // What was not sent replaces its records, summed: each item wholly or not at all, in steps of
    // kItemsPerStep items.
    for (size_t first = 0; first < state.pending.size(); first += kItemsPerStep) {
      const size_t end = std::min(state.pending.size(), first + kItemsPerStep);
      LRecordStoreStep step;
      std::vector<std::pair<std::string, double>> unsent;
      for (size_t i = first; i < end; ++i) unsent.emplace_back(state.pending[i].code, state.pending[i].quantity);
      if (LSaveClientStockRecords(*state.business, unsent)) {
        for (size_t i = first; i < end; ++i) DeleteTakenRecords(*state.business, state.pending[i]);
      }
      if (!step.Commit()) LLogErrorFormat("The unsent stock changes could not be kept");
    }
    state.pending.clear();
    state.error = kept;
  }
  const LShortString kept = state.error;
  state.error.Clear();
  if (DownloadItemSync(wait, state) != 0 && !(state.error == kept)) {
    notice = kept.c_str();
    if (!notice.IsEmpty()) notice.AppendChar('\n');
    notice.Append(state.error.c_str());
    if (notice.Length() > 519) notice.Truncate(519);
  } else {
    notice = kept.c_str();
  }
  return true;
}
