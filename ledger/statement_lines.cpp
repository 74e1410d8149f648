// The recorded bank statement lines: the append-only file of each cash account, read as it grows,
// and the BankLines records of older books.
#include "ledger/statement_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_transaction.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/formats/md5.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"

namespace {

constexpr char kStatementLinesKeyField[] = "Key=";

// The key of one line of the file ("Key=" up to the first '&'); empty for any other line.
std::string_view StatementLinesKeyOf(std::string_view line) {
  const size_t prefix = sizeof kStatementLinesKeyField - 1;
  if (line.compare(0, prefix, kStatementLinesKeyField) != 0) return {};
  const size_t end = line.find('&', prefix);
  return line.substr(prefix, end == std::string_view::npos ? std::string_view::npos : end - prefix);
}

// The fields of a record (a line of the file or a BankLines record) as a recorded line.
void StatementLinesFromRecord(const LDataRecord& record, const char* key, LRecordedStatementLine& line) {
  line.key = key;
  record.GetString("Account", "", line.account);
  record.GetString("Date", "", line.date);
  line.amount = record.GetInt64("Amount", 0);
  record.GetString("FITID", "", line.id);
  record.GetLongString("Description", "", line.description);
  record.GetString("Reference", "", line.reference);
}

// The text of the file from byte from to its last whole line, into text; false when it cannot be
// read.
bool StatementLinesReadWhole(int fd, off_t from, off_t size, std::string& text) {
  text.resize(static_cast<size_t>(size - from));
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = pread(fd, text.data() + done, text.size() - done, from + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  const size_t last = text.rfind('\n');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return true;
}


// The digest of a line's identity text as a key.
void StatementLinesDigest(const std::string& identity, LShortString& key) {
  char digest[33];
  LMd5String(identity.data(), static_cast<int>(identity.size()), digest);
  key.Assign(digest);
}

// The identity text of a line without a FITID, after its prefix.
void StatementLinesAppendContent(std::string& identity, const char* date, const char* description, int64_t amount,
                                 int ordinal) {
  LShortString text;
  FormatLedgerAmount(amount, text);
  identity.append(date).append("\n").append(text.c_str()).append("\n");
  identity.append(description).append("\n").append(std::to_string(ordinal));
}

}  // namespace

void LStatementAccountOf(const LBankStatement& statement, LShortString& out) {
  out.Clear();
  if (statement.bankId.IsEmpty() && statement.accountId.IsEmpty()) return;
  LFormatShortText(out, "%s/%s", statement.bankId.c_str(), statement.accountId.c_str());
}

void LStatementLineKey(const char* statementAccount, const char* date, const char* id, const char* description,
                       int64_t amount, int ordinal, LShortString& key) {
  std::string identity;
  if (id && *id) {
    identity.append("S\n").append(statementAccount ? statementAccount : "").append("\n").append(id);
  } else {
    identity.append("L\n");
    StatementLinesAppendContent(identity, date, description, amount, ordinal);
  }
  StatementLinesDigest(identity, key);
}

void LOlderStatementLineKey(const char* account, const char* date, const char* id, const char* description,
                            int64_t amount, int ordinal, LShortString& key) {
  std::string identity = std::string(account) + '\n';
  if (id && *id) {
    identity.append("F\n").append(id);
  } else {
    identity.append("C\n");
    StatementLinesAppendContent(identity, date, description, amount, ordinal);
  }
  StatementLinesDigest(identity, key);
}

bool LStatementLineKeySet::DigestOf(std::string_view key, Digest& digest) {
  if (key.size() != 32) return false;
  uint64_t halves[2] = {0, 0};
  for (size_t i = 0; i < 32; ++i) {
    const char c = key[i];
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (value < 0) return false;
    halves[i / 16] = halves[i / 16] << 4 | static_cast<uint64_t>(value);
  }
  digest.high = halves[0];
  digest.low = halves[1];
  return true;
}

void LStatementLineKeySet::Insert(std::string_view key) {
  Digest digest;
  if (DigestOf(key, digest)) m_digests.insert(digest);
  else m_texts.emplace(key);
}

void LStatementLineKeySet::Erase(std::string_view key) {
  Digest digest;
  if (DigestOf(key, digest)) m_digests.erase(digest);
  else m_texts.erase(std::string(key));
}

bool LStatementLineKeySet::Contains(std::string_view key) const {
  Digest digest;
  return DigestOf(key, digest) ? m_digests.count(digest) > 0 : m_texts.count(std::string(key)) > 0;
}

void LStatementLineKeySet::Clear() {
  m_digests.clear();
  m_texts.clear();
}

LRecordedStatementLines::LRecordedStatementLines(const char* dataFolder, const char* account)
    : m_dataFolder(dataFolder ? dataFolder : ""), m_account(account ? account : "") {
  (void)LStatementLinesPath(m_dataFolder.c_str(), m_account.c_str(), m_path, nullptr);
  LShortString table;
  if (!m_dataFolder.empty() && LJoinPathIfFits(table, m_dataFolder.c_str(), kBankLinesTable) &&
      LDirectoryExists(table.c_str()))
    m_oldTable = table.c_str();
}

bool LRecordedStatementLines::Refresh() {
  if (m_path.empty()) return false;
  if (LIsStoreStepOpen() && !LTakeStoreStepLock(m_path.c_str())) return false;
  const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No line was recorded for the account yet (or the file was taken away: read it anew later).
    if (errno != ENOENT) return false;
    m_keys.Clear();
    m_read = 0;
    m_readOnce = false;
    return true;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok) {
    // A file put in its place (a restored copy) or cut shorter is read from its start.
    if (m_readOnce && (st.st_ino != m_inode || st.st_size < m_read)) {
      m_keys.Clear();
      m_read = 0;
    }
    m_inode = st.st_ino;
    m_readOnce = true;
    if (st.st_size > m_read) ok = ReadFrom(fd, m_read, st.st_size);
  }
  close(fd);
  return ok;
}

bool LRecordedStatementLines::ReadFrom(int fd, off_t from, off_t size) {
  std::string text;
  if (!StatementLinesReadWhole(fd, from, size, text)) return false;
  // Lines of this account's number name it so; the others were recorded before a renumbering.
  std::string own;
  {
    LLongString field;
    LDataRecord probe;
    probe.SetString("Account", m_account.c_str());
    LAppendRecordText(field, probe);
    own.assign("&").append(field.c_str()).append("&");
  }
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string_view line = std::string_view(text).substr(at, end - at);
    const std::string_view key = StatementLinesKeyOf(line);
    if (!key.empty()) {
      m_keys.Insert(key);
      m_added.Erase(key);  // on file now
      if (line.find(own) == std::string_view::npos) KeepOlderKeyOfRenumbered(line, key);
    }
    at = end + 1;
  }
  m_read = from + static_cast<off_t>(text.size());
  return true;
}

// A line recorded under the older key while the account had another number: the older key of the
// same line under the number now is kept beside it. Its ordinal is not on file, so the few first
// ordinals are tried against the key.
void LRecordedStatementLines::KeepOlderKeyOfRenumbered(std::string_view line, std::string_view key) {
  LDataRecord record;
  if (!LParseRecordText(line, &record)) return;
  LRecordedStatementLine was;
  StatementLinesFromRecord(record, "", was);
  if (was.account.IsEmpty() || was.account == m_account.c_str()) return;
  constexpr int kOrdinalsTried = 64;
  LShortString then, now;
  for (int ordinal = 1; ordinal <= (was.id.IsEmpty() ? kOrdinalsTried : 1); ++ordinal) {
    LOlderStatementLineKey(was.account.c_str(), was.date.c_str(), was.id.c_str(), was.description.c_str(), was.amount,
                           ordinal, then);
    if (key != then.c_str()) continue;
    LOlderStatementLineKey(m_account.c_str(), was.date.c_str(), was.id.c_str(), was.description.c_str(), was.amount,
                           ordinal, now);
    m_keys.Insert(now.c_str());
    return;
  }
}

bool LRecordedStatementLines::Has(const char* key, const char* olderKey) const {
  for (const char* one : {key, olderKey}) {
    if (!one || !*one) continue;
    if (m_keys.Contains(one) || m_added.Contains(one)) return true;
    if (!m_oldTable.empty() && LRecordExists(m_oldTable.c_str(), one)) return true;
  }
  return false;
}

void LRecordedStatementLines::Add(const LRecordedStatementLine& line) {
  m_added.Insert(line.key.c_str());
  LDataRecord record;
  record.SetString("Key", line.key.c_str());
  record.SetString("Account", line.account.c_str());
  record.SetString("Date", line.date.c_str());
  record.SetInt64("Amount", line.amount);
  record.SetString("FITID", line.id.c_str());
  record.SetString("Description", line.description.c_str());
  record.SetString("Reference", line.reference.c_str());
  LLongString text;
  LAppendRecordText(text, record);
  m_pending.append(text.c_str(), text.Length()).push_back('\n');
}

bool LRecordedStatementLines::KeepInStep() {
  if (m_pending.empty()) return true;
  std::string folder;
  if (!LIsStoreStepOpen() || !LStatementLinesPath(m_dataFolder.c_str(), m_account.c_str(), m_path, &folder))
    return false;
  if (!LDirectoryExists(folder.c_str())) {
    // The folder's name is made durable before any line goes into it.
    if (mkdir(folder.c_str(), kLFolderMode) != 0 && errno != EEXIST) return false;
    if (!LSyncStoreFolder(m_dataFolder.c_str())) return false;
  }
  if (!LKeepAppendInStoreStep(m_path.c_str(), m_pending)) return false;
  m_pending.clear();
  return true;
}

bool LListRecordedStatementLines(const char* dataFolder, const char* account,
                                 std::vector<LRecordedStatementLine>& lines) {
  lines.clear();
  LShortString table;
  if (dataFolder && LJoinPathIfFits(table, dataFolder, kBankLinesTable) && LDirectoryExists(table.c_str())) {
    LShortString owner;
    for (LDataTableScan scan(table.c_str()); scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Account", "", owner);
      if (!(owner == account)) continue;
      lines.emplace_back();
      StatementLinesFromRecord(scan.Record(), scan.Record().Key(), lines.back());
    }
  }
  std::string path;
  if (!LStatementLinesPath(dataFolder, account, path, nullptr)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  std::string text;
  const bool read = fstat(fd, &st) == 0 && StatementLinesReadWhole(fd, 0, st.st_size, text);
  close(fd);
  if (!read) return false;
  LDataRecord record;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string_view one = std::string_view(text).substr(at, end - at);
    at = end + 1;
    record.Reset();
    if (StatementLinesKeyOf(one).empty() || !LParseRecordText(one, &record)) continue;
    LShortString key;
    record.GetString("Key", "", key);
    lines.emplace_back();
    StatementLinesFromRecord(record, key.c_str(), lines.back());
  }
  return true;
}
