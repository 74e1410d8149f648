// Fuzz target of the CSV field tokenizer and the comma lists built on it. For any line:
//  - the fields, written again by the row writer, read back as the same fields (with the bytes
//    1-32 the writer turns into blanks);
//  - after an item is removed from a list, the list no longer contains it, and every other field
//    of the list is still there.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/csv.h"

namespace {

std::vector<std::string> Fields(const char* text) {
  std::vector<std::string> out;
  for (LCsvFieldTokenizer t(text); !t.AtEnd(); t.Next()) out.push_back(t.Field());
  return out;
}

void Check(bool condition) {
  if (!condition) abort();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, strnlen(text.c_str(), text.size()));  // the tokenizer reads C texts

  std::vector<std::string> fields = Fields(text.c_str());
  LCsvRowWriter writer;
  for (const std::string& f : fields) writer.AddField(f.c_str());
  Check(writer.EndRow(-1));
  std::vector<std::string> again = Fields(writer.Row());
  Check(again.size() == fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string want = fields[i];
    for (char& c : want)
      if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) c = ' ';
    Check(again[i] == want);
  }

  if (!fields.empty()) {
    const std::string item = fields[0];
    LLongString list(text.c_str());
    LRemoveCommaListItem(list, item.c_str());
    Check(!LCsvListContains(list, item.c_str()) || item.empty());
    std::vector<std::string> kept = Fields(list.c_str());
    size_t expected = 0;
    for (const std::string& f : fields)
      if (!EqualNoCase(f, item) && !f.empty()) ++expected;
    size_t nonEmpty = 0;
    for (const std::string& f : kept) nonEmpty += f.empty() ? 0 : 1;
    Check(nonEmpty == expected);
  }
  return 0;
}
