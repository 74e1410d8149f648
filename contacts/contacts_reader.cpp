// The vCard reader: logical lines (unfolding, quoted-printable soft breaks), one property's name,
// parameters and value, the value's decoding, the cards, then the address book's files.
#include "contacts/contacts_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"

namespace {

// The sizes are compared first because the views need not end in a null: strncasecmp is then
// bounded by a length both have, and "TEL" cannot match "TELX".
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Folds ASCII letters only, whatever the locale, so bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The logical lines of a text: folded lines joined, and for a quoted-printable value a line
// ending in '=' joined with the next one (the soft break removed). A logical line longer than
// the limit comes out as overlong, its bytes dropped.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(text) {}

  // False at the end of the text.
  bool Next(std::string& line, bool& overlong) {
    // Each call rebuilds the caller's string, so views into the previous line must not be used
    // after it.
    line.clear();
    overlong = false;
    if (m_pos >= m_text.size()) return false;
    bool first = true;
    while (m_pos < m_text.size()) {
      // Physical lines are still consumed once the line is overlong; otherwise the rest of a
      // folded value would come out as properties of its own.
      std::string_view physical = ReadPhysical();
      if (!first) {
        // A continuation: a folded line loses its one leading blank, a soft break nothing.
        if (!m_softBreak) physical.remove_prefix(1);
      }
      first = false;
      if (!overlong) {
        if (line.size() + physical.size() > kLContactLineMax) {
          overlong = true;
          line.clear();
        } else {
          line.append(physical);
        }
      }
      // The flag describes only the join just made. Left set, it would keep the leading blank of a
      // later folded line in the value.
      m_softBreak = false;
      if (m_pos >= m_text.size()) break;
      const char next = m_text[m_pos];
      if (next == ' ' || next == '\t') continue;
      // The header has to announce quoted-printable before a final '=' counts as a soft break:
      // base64 padding also ends in '=', and joining there would swallow the next property.
      if (!overlong && !line.empty() && line.back() == '=' && IsQuotedPrintable(line)) {
        line.pop_back();
        m_softBreak = true;
        continue;
      }
      break;
    }
    return true;
  }

 private:
  // Needs m_pos inside the text. Takes the bytes up to the next '\n', or to the end when there is
  // none, and moves m_pos past the newline, so every call makes progress.
  std::string_view ReadPhysical() {
    const size_t start = m_pos;
    const void* end = memchr(m_text.data() + start, '\n', m_text.size() - start);
    size_t stop = end ? static_cast<size_t>(static_cast<const char*>(end) - m_text.data()) : m_text.size();
    m_pos = end ? stop + 1 : stop;
    // Files with CRLF endings lose the '\r' too. The test against start keeps an empty line from
    // looking at the byte before it.
    if (stop > start && m_text[stop - 1] == '\r') --stop;
    return m_text.substr(start, stop - start);
  }
  static bool IsQuotedPrintable(const std::string& line) {
    const size_t colon = line.find(':');
    const std::string_view head(line.data(), colon == std::string::npos ? line.size() : colon);
    // The word is 16 characters long, hence the bound. It is looked for anywhere before the first
    // ':', so both "ENCODING=QUOTED-PRINTABLE" and the bare parameter are found.
    for (size_t i = 0; i + 16 <= head.size(); ++i)
      if (StartsNoCase(head.substr(i), "QUOTED-PRINTABLE")) return true;
    return false;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  bool m_softBreak = false;
};

// The name and value are views into the line that was parsed, so a Property is good only until
// that line changes; types and charset are copies.
struct Property {
  std::string_view name;  // without its group
  std::vector<std::string> types;
  std::string charset;
  bool quotedPrintable = false;
  bool base64 = false;
  bool uri = false;
  std::string_view value;
};

// Quotes are stripped from each piece after the split at commas, so a list quoted as a whole works
// as well: "voice,home" in quotes gives voice and home. Empty pieces are dropped, and the kept
// ones are stored in lower case.
void AddTypes(std::string_view list, std::vector<std::string>& types) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view one = list.substr(0, comma);
    if (!one.empty() && one.front() == '"') one.remove_prefix(1);
    if (!one.empty() && one.back() == '"') one.remove_suffix(1);
    if (!one.empty()) types.push_back(Lower(one));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

// Splits "group.NAME;PARAM=V;BARE:value". False when the line holds no ':' outside quotes.
bool ParseProperty(std::string_view line, Property& p) {
  size_t colon = std::string_view::npos;
  bool quoted = false;
  // Quotes are tracked because a quoted parameter may itself hold a ':'; the value begins at the
  // first one outside them.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return false;
  std::string_view head = line.substr(0, colon);
  p.value = line.substr(colon + 1);
  size_t semi = head.find(';');
  p.name = head.substr(0, semi);
  // Only the part after the last '.' is the name: "item1.TEL;TYPE=CELL:555" gives the name TEL,
  // the type cell and the value 555.
  if (const size_t dot = p.name.rfind('.'); dot != std::string_view::npos) p.name.remove_prefix(dot + 1);
  // Each round drops the parameter before semi and looks for the next ';' outside quotes. When
  // none is left, semi stays npos: substr then takes the whole rest and the loop ends after it.
  while (semi != std::string_view::npos) {
    head.remove_prefix(semi + 1);
    quoted = false;
    semi = std::string_view::npos;
    for (size_t i = 0; i < head.size(); ++i) {
      if (head[i] == '"') quoted = !quoted;
      else if (head[i] == ';' && !quoted) {
        semi = i;
        break;
      }
    }
    const std::string_view param = head.substr(0, semi);
    const size_t eq = param.find('=');
    const std::string_view key = param.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? param : param.substr(eq + 1);
    // A parameter without '=' is treated like a TYPE value, so "TEL;HOME:" and "TEL;TYPE=HOME:"
    // give the same type, and a bare encoding name sets its flag instead of becoming a type.
    if (eq == std::string_view::npos || EqualsNoCase(key, "TYPE")) {
      if (EqualsNoCase(value, "QUOTED-PRINTABLE")) p.quotedPrintable = true;
      else if (EqualsNoCase(value, "BASE64")) p.base64 = true;
      else AddTypes(value, p.types);
    } else if (EqualsNoCase(key, "ENCODING")) {
      if (EqualsNoCase(value, "QUOTED-PRINTABLE")) p.quotedPrintable = true;
      else if (EqualsNoCase(value, "BASE64") || EqualsNoCase(value, "B")) p.base64 = true;
    } else if (EqualsNoCase(key, "CHARSET")) {
      p.charset = Lower(value);
    } else if (EqualsNoCase(key, "VALUE")) {
      p.uri = EqualsNoCase(value, "uri");
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value's bytes as UTF-8 text, still escaped.
std::string DecodeValue(const Property& p) {
  std::string bytes;
  if (p.quotedPrintable) {
    bytes.reserve(p.value.size());
    for (size_t i = 0; i < p.value.size(); ++i) {
      // An '=' is decoded only with two hex digits after it: "=41" gives 4 * 16 + 1 = 65, the
      // letter A. A malformed or cut-off sequence such as "=4" at the end is kept as plain text.
      const int high = i + 2 < p.value.size() + 0 && p.value[i] == '=' ? HexValue(p.value[i + 1]) : -1;
      const int low = high >= 0 ? HexValue(p.value[i + 2]) : -1;
      if (low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
      } else {
        bytes.push_back(p.value[i]);
      }
    }
  } else {
    bytes.assign(p.value);
  }
  // The names are compared in lower case because ParseProperty stored the charset that way.
  // Without a charset the bytes are taken as UTF-8 if they are valid as such.
  const bool latin1 = p.charset == "iso-8859-1" || p.charset == "latin1" || p.charset == "iso8859-1";
  const bool cp1252 = p.charset == "windows-1252" || p.charset == "cp1252";
  // Text in no charset this reader knows, or not UTF-8 as it claims, is read as Windows-1252,
  // which gives every byte a character.
  if (latin1 || cp1252 || !LIsValidUtf8(bytes.data(), bytes.size())) {
    LLongString converted;
    LAssignLatin1(converted, bytes, !latin1);
    bytes.assign(converted.c_str(), converted.Length());
  }
  return bytes;
}

// The components of a structured value (split at unescaped ';'), each unescaped.
std::vector<std::string> Components(std::string_view text, size_t wanted) {
  // With wanted 5, "Doe;Jane" gives Doe, Jane and three empty parts. With wanted 1 a ';' is
  // ordinary text.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      parts.back().push_back(c == 'n' || c == 'N' ? '\n' : c);
    } else if (c == ';' && wanted > 1) {
      // Text after the last wanted component is ignored.
      if (parts.size() == wanted) break;
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  // Pads with empty parts, so callers may index any component below wanted without checking.
  parts.resize(std::max(parts.size(), wanted));
  return parts;
}

// A repeated N or ORG replaces the earlier one, while phones and e-mail addresses accumulate in
// the order of the card. Other properties are ignored.
void AddProperty(const Property& p, LContactPerson& person) {
  if (p.base64) return;  // photos, sounds and keys: nothing the import reads
  if (EqualsNoCase(p.name, "N")) {
    std::vector<std::string> parts = Components(DecodeValue(p), 5);
    person.lastName = std::string(LTrimmedView(parts[0], LBlanks::kSpacesAndTabs));
    person.firstName = std::string(LTrimmedView(parts[1], LBlanks::kSpacesAndTabs));
  } else if (EqualsNoCase(p.name, "ORG")) {
    // Asking for two components ends the first at the ';', so "Acme;Sales" gives Acme, without the
    // unit.
    person.organization = std::string(LTrimmedView(Components(DecodeValue(p), 2)[0], LBlanks::kSpacesAndTabs));
  } else if (EqualsNoCase(p.name, "TEL") || EqualsNoCase(p.name, "EMAIL")) {
    std::string value(LTrimmedView(Components(DecodeValue(p), 1)[0], LBlanks::kSpacesAndTabs));
    // 4.0 numbers are often "tel:" addresses, addresses "mailto:" ones.
    if (StartsNoCase(value, "tel:")) value.erase(0, 4);
    else if (StartsNoCase(value, "mailto:")) value.erase(0, 7);
    // Tested after the prefix is removed, so a bare "tel:" adds no empty entry.
    if (value.empty()) return;
    LContactMultiValue& list = EqualsNoCase(p.name, "TEL") ? person.phones : person.emails;
    list.push_back(LContactValue{p.types, std::move(value)});
  }
}

void ReadFileInto(const char* path, std::vector<LContactPerson>& people) {
  LLongString bytes, text;
  // A file that cannot be read adds nobody and leaves the people gathered so far as they are.
  if (!LReadWholeFile(path, bytes, kLContactFileMax)) return;
  (void)LDecodeTextBytes(bytes, text);
  LReadVCards(std::string_view(text.c_str(), text.Length()), people);
}

bool HasVCardExtension(const char* name) {
  // The length tests require a name before the extension, so ".vcf" alone does not count.
  const size_t length = strlen(name);
  return (length > 4 && strcasecmp(name + length - 4, ".vcf") == 0) ||
         (length > 6 && strcasecmp(name + length - 6, ".vcard") == 0);
}

// The folder's .vcf files and those of its sub-folders (depth levels below), in name order; links
// and entries whose names begin with '.' are passed over.
void ReadFolderInto(const std::string& folder, int depth, std::vector<LContactPerson>& people) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  // Closed before the descent, so nested folders do not each hold an open directory handle.
  closedir(dir);
  // readdir promises no order; sorting keeps a person's index the same from one opening to the
  // next while the files are unchanged.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat info = {};
    // lstat describes a link itself, which is neither a regular file nor a folder, so links are
    // skipped and cannot lead the descent in a circle.
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) && HasVCardExtension(name.c_str())) ReadFileInto(path.c_str(), people);
    else if (S_ISDIR(info.st_mode) && depth > 0) ReadFolderInto(path, depth - 1, people);
  }
}

}  // namespace

// Appends to people without clearing it, which lets a folder's files gather in one list. Lines
// that are overlong or hold no property are skipped, and the rest of their card is still read.
void LReadVCards(std::string_view text, std::vector<LContactPerson>& people) {
  LineReader lines(text);
  std::string line;
  bool overlong = false;
  // Counts the open cards. Only properties at depth 1 are taken, so a card nested in another does
  // not overwrite the outer person's name or add its numbers.
  int depth = 0;
  LContactPerson person;
  while (lines.Next(line, overlong)) {
    if (overlong) continue;
    Property p;
    if (!ParseProperty(line, p)) continue;
    auto isVcard = [&p] { return EqualsNoCase(std::string(LTrimmedView(p.value, LBlanks::kSpacesAndTabs)), "VCARD"); };
    if (EqualsNoCase(p.name, "BEGIN") && isVcard()) {
      // Starts from an empty person, since the previous one was moved from and would otherwise
      // leave its state unspecified.
      if (depth++ == 0) person = LContactPerson();
    } else if (EqualsNoCase(p.name, "END") && isVcard()) {
      // An END without a BEGIN is ignored and cannot take the depth below zero.
      if (depth > 0 && --depth == 0) people.push_back(std::move(person));
    } else if (depth == 1) {
      AddProperty(p, person);
    }
  }
  // A card that its file cut off is kept with what it had.
  if (depth > 0) people.push_back(std::move(person));
}

// The first entry carrying the label wins, in card order, with case ignored. out is empty when
// none does.
bool LFindMultiValueByLabel(const LContactMultiValue& values, const char* label, std::string& out) {
  out.clear();
  for (const LContactValue& entry : values)
    for (const std::string& have : entry.labels)
      if (strcasecmp(have.c_str(), label) == 0) {
        out = entry.value;
        return true;
      }
  return false;
}

// The setting names a file or folder; when it is empty, the contacts folder under the user's data
// folder is used.
void LContactsReader::Open() {
  LShortString path;
  LGetSetting("Contacts", "AddressBook", "", &path);
  if (path.IsEmpty()) {
    if (!LGetUserFolder(path, kLApplicationSupportDirectory, ".local/share")) {
      // Drops what an earlier opening read, so a failure does not leave old people behind.
      Close();
      return;
    }
    path.Append("/contacts");
  }
  Open(path.c_str());
}

// Closing first means a null or missing path leaves the reader empty. Unlike entries inside a
// folder, the path itself may be a link, and a single file needs no particular extension.
void LContactsReader::Open(const char* path) {
  Close();
  struct stat info = {};
  if (!path || stat(path, &info) != 0) return;
  // Depth 2 reads the folder, its sub-folders and theirs: a/b/x.vcf is found, a/b/c/x.vcf is not.
  if (S_ISDIR(info.st_mode)) ReadFolderInto(path, 2, m_people);
  else if (S_ISREG(info.st_mode)) ReadFileInto(path, m_people);
}

void LContactsReader::Close() { m_people.clear(); }

// The pointer is into m_people and holds only until the next Open or Close. Null for an index out
// of range is what makes the getters below return empty text.
const LContactPerson* LContactsReader::Person(int64_t index) const {
  return index >= 0 && index < Count() ? &m_people[static_cast<size_t>(index)] : nullptr;
}

void LContactsReader::GetFirstName(int64_t index, LShortString& out) const {
  out.Clear();
  if (const LContactPerson* p = Person(index)) out.Assign(p->firstName);
}

void LContactsReader::GetLastName(int64_t index, LShortString& out) const {
  out.Clear();
  if (const LContactPerson* p = Person(index)) out.Assign(p->lastName);
}

void LContactsReader::GetOrganization(int64_t index, LShortString& out) const {
  out.Clear();
  if (const LContactPerson* p = Person(index)) out.Assign(p->organization);
}

// A null label, an unknown index and a person without such a number all give empty text.
void LContactsReader::GetPhone(int64_t index, const char* label, LShortString& out) const {
  out.Clear();
  std::string value;
  if (const LContactPerson* p = Person(index); p && label && LFindMultiValueByLabel(p->phones, label, value))
    out.Assign(value);
}

// The home address is preferred and the work one is the fallback; an address with neither label is
// not returned.
void LContactsReader::GetEmail(int64_t index, LShortString& out) const {
  out.Clear();
  std::string value;
  const LContactPerson* p = Person(index);
  if (p && (LFindMultiValueByLabel(p->emails, kLContactLabelHome, value) ||
            LFindMultiValueByLabel(p->emails, kLContactLabelWork, value)))
    out.Assign(value);
}
