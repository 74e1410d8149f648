/*
 * Turns the field texts of an edit form into short digests, carries them through a sealed line of
 * text, and answers whether a later text still matches them. LFormBase gathers digests through
 * Add, Text writes them out and FromText rebuilds them; the header's merge then asks Knows,
 * WasShown and WasStored, in that order. That merge runs while LFormEditLock is held, and the
 * outcome builders here word its refusals. The rest checks and reads control texts and compares a
 * field table with the memory layout of its values type.
 */
#include "business/context/form_edits.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/files/file_lock.h"
#include "foundation/files/path.h"
#include "foundation/formats/md5.h"
#include "foundation/store/record_file.h"
#include "foundation/text/unicode.h"

namespace {

// A field's digest: the first 16 hexadecimal characters of the MD5 of its text with LF line ends.
// The digests tell texts apart; nothing secret rests on them.
std::string Digest(std::string_view text) {
  const std::string plain = LFormText(text);
  // Room for the 32 hexadecimal digits of an MD5 and the closing zero.
  char hex[33];
  LMd5String(plain.data(), static_cast<int>(plain.size()), hex);
  return std::string(hex, 16);
}

// The key goes into the digest but not into the line, so a line made for one record does not
// verify under another's key. A null key counts as an empty one.
std::string DigestOfLine(std::string_view line, const char* key) {
  std::string all(line);
  all += '\n';
  all += key ? key : "";
  return Digest(all);
}

constexpr char kVersion[] = "f1";

// Field names are the program's own constants; they must not hold the separators.
bool IsNameText(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == '|' || c == '=' || c == ':' || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
      return false;
  return true;
}

bool IsDigestText(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Three names A, B, C give "A, B and C": the comma comes before B, the "and" before the last name
// only.
std::string JoinedNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

// A CR LF pair and a lone CR each become one LF: "a\r\n\rb" becomes "a\n\nb".
std::string LFormText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void LFormBase::Add(const char* name, std::string_view stored, std::string_view shown) {
  // A refused name is dropped silently and a repeated one keeps its first digests. The merge
  // passes over a field it finds unknown, so that field keeps the edited text with no conflict
  // check.
  if (!name || !IsNameText(name) || Find(name)) return;
  m_fields.push_back({name, Digest(stored), Digest(shown)});
}

// The pointer holds only until m_fields changes. The name must not be null, which Add checks
// before it calls.
const LFormBase::Field* LFormBase::Find(const char* name) const {
  for (const Field& field : m_fields)
    if (field.name == name) return &field;
  return nullptr;
}

bool LFormBase::Knows(const char* name) const { return Find(name) != nullptr; }

bool LFormBase::WasStored(const char* name, std::string_view text) const {
  const Field* field = Find(name);
  // An unknown field also answers false, so a caller must ask Knows first to tell it from a
  // changed one.
  return field && field->stored == Digest(text);
}

bool LFormBase::WasShown(const char* name, std::string_view text) const {
  const Field* field = Find(name);
  return field && field->shown == Digest(text);
}

// "f1|name=STORED|name=STORED:SHOWN|...|CHECK": the shown digest only where it differs; CHECK the
// digest of everything before it and the key.
std::string LFormBase::Text() const {
  std::string line = kVersion;
  for (const Field& field : m_fields) {
    line += '|';
    line += field.name;
    line += '=';
    line += field.stored;
    if (field.shown != field.stored) {
      line += ':';
      line += field.shown;
    }
  }
  line += '|';
  // The digest is taken with the closing '|' already in the line; FromText must cut at the same
  // place.
  line += DigestOfLine(line, m_key.c_str());
  return line;
}

bool LFormBase::FromText(const char* text, const char* key, LFormBase& out) {
  // Emptied first, and filled only after the whole line has parsed, so no failure leaves a
  // half-read base behind.
  out = LFormBase();
  if (!text) return false;
  const std::string_view line(text);
  const size_t last = line.rfind('|');
  if (last == std::string_view::npos || DigestOfLine(line.substr(0, last + 1), key) != line.substr(last + 1))
    return false;
  LFormBase read;
  size_t at = 0;
  bool first = true;
  // The find cannot miss, as a '|' stands at last. In "f1|Phone=" with 16 digits, '|' and the
  // check, last is 25 and at goes 0, 3, 26.
  while (at < last) {
    const size_t end = line.find('|', at);
    const std::string_view part = line.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (part != kVersion) return false;
      first = false;
      continue;
    }
    const size_t equals = part.find('=');
    if (equals == std::string_view::npos || !IsNameText(part.substr(0, equals))) return false;
    const std::string_view digests = part.substr(equals + 1);
    const size_t colon = digests.find(':');
    const std::string_view stored = digests.substr(0, colon);
    // A lone digest serves as both, undoing the shortening in Text.
    const std::string_view shown = colon == std::string_view::npos ? stored : digests.substr(colon + 1);
    if (!IsDigestText(stored) || !IsDigestText(shown)) return false;
    read.m_fields.push_back({std::string(part.substr(0, equals)), std::string(stored), std::string(shown)});
  }
  // A line whose only '|' is its first character never enters the loop and so lacks the version.
  if (first) return false;
  read.m_key = key ? key : "";
  out = std::move(read);
  return true;
}

LOperationOutcome LFormConflictOutcome(const LFormConflict& conflict, const char* what) {
  std::string text = "Another user changed the " + JoinedNames(conflict.fields) + " of this " + what +
                     " since you opened it. Nothing was saved: open the " + what + " again to see their changes.";
  // Control 0 and an empty field name, because a conflict may concern several fields.
  return LOperationOutcome::Refused(0, "", text.c_str());
}

LOperationOutcome LFormBaseOutcome(const char* what) {
  std::string text = std::string("This ") + what + " form cannot be read back. Nothing was saved: open the " + what +
                     " again.";
  return LOperationOutcome::Refused(0, "", text.c_str());
}

LOperationOutcome LFormLockOutcome(const char* what) {
  std::string text = std::string("Another save of this business took too long; the ") + what +
                     " was not saved. Please press the button again.";
  return LOperationOutcome::Failed(text.c_str());
}

bool LFormEditLock::Acquire(const char* dataFolder) {
  // An object that already holds the lock gives it up first, so it does not wait for itself.
  Release();
  LShortString path;
  if (!dataFolder || !*dataFolder || !LJoinPathIfFits(path, dataFolder, "FormEdits.lock")) return false;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (LLockFile(fd, LOCK_EX | LOCK_NB, LGetRecordLockTimeout()) != 0) {
    // m_fd is not set yet, so Release would not close this descriptor.
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void LFormEditLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);
  m_fd = -1;
}

template <class T>
static void ReadWhole(std::string_view text, T& value) {
  // strtod so that "2.5" reads as 2 and "1e3" as 1000, as the number texts of a page read.
  const std::string copy(text);
  const double number = strtod(copy.c_str(), nullptr);
  // Not-a-number reads as 0. Clamping comes before the cast because converting an out-of-range
  // double is undefined: for int32_t, "3000000000" gives 2147483647.
  value = number != number ? 0 : static_cast<T>(std::clamp<double>(number, double(std::numeric_limits<T>::min()),
                                                                    double(std::numeric_limits<T>::max())));
}

bool LIsCleanFormText(LFormBinding binding, std::string_view text, bool controlBytes) {
  if (controlBytes) {
    for (char c : text) {
      // Where char is signed, the bytes of a multi-byte character would be negative and pass for
      // control bytes.
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x20 && b != 0x7f) continue;
      const bool lineEnd = b == '\t' || b == '\r' || b == '\n';
      if (binding == LFormBinding::kMultiLine && lineEnd) continue;
      if (binding == LFormBinding::kCheckList && b == 0x1e) continue;  // the items' separator
      return false;
    }
  }
  return LIsValidUtf8(text.data(), text.size());
}

void LReadFormText(std::string_view text, int32_t& value) { ReadWhole(text, value); }
void LReadFormText(std::string_view text, int64_t& value) { ReadWhole(text, value); }

void LReadFormText(std::string_view text, std::vector<std::string>& items) {
  items.clear();
  while (!text.empty()) {
    const size_t end = text.find('\x1e');
    items.emplace_back(text.substr(0, end));
    // A last item without its separator still counts, while a closing separator adds no empty
    // item: "a\x1e" gives one item and "\x1e" one empty item.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string> LFormLayoutFaults(const LFormTableLayout& layout) {
  std::vector<LFormSpan> spans = layout.spans;
  std::stable_sort(spans.begin(), spans.end(), [](const LFormSpan& a, const LFormSpan& b) { return a.offset < b.offset; });
  std::vector<std::string> faults;
  // The next multiple of align, which must not be 0: 5 with alignment 4 gives 8.
  auto roundUp = [](size_t at, size_t align) { return (at + align - 1) / align * align; };
  size_t at = 0;
  for (const LFormSpan& span : spans) {
    // A gap is padding only when it is what the next member's alignment leaves.
    if (span.offset > at && span.offset != roundUp(at, span.align))
      faults.push_back("no field holds the bytes at " + std::to_string(at));
    if (span.offset < at) faults.push_back("two fields hold the member at " + std::to_string(span.offset));
    // The maximum keeps a span lying inside an earlier one from moving the covered end back.
    at = std::max(at, span.offset + span.size);
  }
  if (roundUp(at, layout.align) != layout.size) faults.push_back("no field holds the bytes at " + std::to_string(at));
  // The count finds what looks like padding: with flags at 0 and 1 and an int32_t at 4, a missing
  // second flag leaves a gap that alignment explains, but 3 members face 2 spans.
  if (spans.size() != layout.members)
    faults.push_back(std::to_string(layout.members) + " members, " + std::to_string(spans.size()) + " held");
  return faults;
}
