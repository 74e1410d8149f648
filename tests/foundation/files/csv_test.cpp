// CSV rows and fields: the quoting rule of the writer, the tokenizer's reading rules, the comma
// lists, and round trips through python3's csv module in both directions.
#include "foundation/files/csv.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/files/import_file_reader.h"
#include "tests/support/temp_folder.h"

namespace {

using CsvRow = std::vector<std::string>;

std::vector<std::string> Fields(const char* line) {
  std::vector<std::string> out;
  for (LCsvFieldTokenizer t(line); !t.AtEnd(); t.Next()) out.push_back(t.Field());
  return out;
}

std::string CsvHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Rows as python reads them from standard input: one row a line, fields hex-encoded, blank
// separated ("-" for an empty field).
std::string HexRows(const std::vector<CsvRow>& rows) {
  std::string out;
  for (const CsvRow& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += ' ';
      out += row[i].empty() ? "-" : CsvHex(row[i]);
    }
    out += '\n';
  }
  return out;
}

// Debian's own python3 (the shim earlier on PATH, when there is one, starts far slower).
const char* kPython = "/usr/bin/python3";

const char* kPythonDecodeRows =
    "import sys\n"
    "def rows():\n"
    "    return [[bytes.fromhex(f).decode('utf-8') if f != '-' else '' for f in l.split(' ')]\n"
    "            for l in sys.stdin.read().split('\\n') if l]\n";

}  // namespace

TEST(CsvRowWriterTest, QuotesEveryFieldAndBlanksControlBytes) {
  struct Case {
    std::vector<const char*> fields;
    const char* row;
  } cases[] = {
      {{"a"}, "\"a\"\r\n"},
      {{"a", "b"}, "\"a\",\"b\"\r\n"},
      {{"", nullptr}, "\"\",\"\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"\"\"", "\"q\n"}, "\"\"\"\"\"\",\"\"\"q \"\r\n"},
      {{"x,y"}, "\"x,y\"\r\n"},
      {{"t\tl\nc\rs \x01"}, "\"t l c s  \"\r\n"},
      {{"caf\xC3\xA9"}, "\"caf\xC3\xA9\"\r\n"},
  };
  for (const Case& c : cases) {
    LCsvRowWriter writer;
    for (const char* f : c.fields) writer.AddField(f);
    EXPECT_TRUE(writer.EndRow(-1));
    EXPECT_STREQ(writer.Row(), c.row);
  }
}

TEST(CsvFieldTokenizerTest, ReadsFieldsByTheReadingRules) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      // The reading rule's own example: unquoted, quoted with doubled quotes, empty, unquoted.
      {"a b,\"c\"\"d\"\"e\",,f", {"a b", "c\"d\"e", "", "f"}},
      {"", {}},
      {"   ", {}},
      {"a,", {"a"}},         // a trailing comma gives no empty last field
      {"a,\"\"", {"a", ""}},  // an empty quoted last field is a field
      {"  a  ,\t b \t", {"a", "b"}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"q\"junk,n", {"q", "n"}},       // bytes after the closing quote are ignored
      {"\"never closed, at all", {"never closed, at all"}},
      {"\"a\"\"\"", {"a\""}},
      {"\"multi\nline\",2", {"multi\nline", "2"}},
      {"\xC3\xA9t\xC3\xA9,\"\xE2\x82\xAC\"", {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(c.line), c.fields) << c.line;
    // The fields in place read the same, but where a doubled quote makes a field's text differ
    // from its bytes; a line of more fields than asked for says so.
    std::string_view views[3];
    size_t count = 0;
    const bool doubled = std::string(c.line).find("\"\"") != std::string::npos &&
                         std::string(c.line) != "a,\"\"";
    ASSERT_EQ(LCsvFieldViews(c.line, views, 3, &count), !doubled) << c.line;
    if (doubled) continue;
    EXPECT_EQ(count, std::min<size_t>(c.fields.size(), 3) + (c.fields.size() > 3)) << c.line;
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(std::string(views[i]), i < c.fields.size() ? c.fields[i] : "") << c.line << " field " << i;
  }
}

// The fields in place are found by marks of the quotes and commas for lines of up to 512 bytes
// and byte by byte above: both must read as the tokenizer does, at every length and wherever a
// quote or comma falls against a 16- or 64-byte step.
TEST(CsvFieldTokenizerTest, FieldsInPlaceReadAsTheTokenizerAtEveryLength) {
  const char alphabet[] = {'"', '"', ',', ',', ' ', '\t', 'a', 'b', '1', '\xC3', '\xA9'};
  uint64_t seed = 7;
  auto next = [&seed](uint64_t below) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % below;
  };
  const size_t lengths[][2] = {{0, 40}, {60, 70}, {124, 132}, {250, 260}, {505, 520}};
  for (int round = 0; round < 4000; ++round) {
    const auto& span = lengths[round % 5];
    const size_t length = span[0] + next(span[1] - span[0] + 1);
    std::string line;
    if (round % 3 == 0) {
      // Quoted fields only, as our writers write them, with commas and blanks inside.
      for (size_t fields = next(14); line.size() < length || fields > 0; fields -= fields > 0) {
        std::string text;
        for (size_t n = next(12); n > 0; --n) text += alphabet[2 + next(sizeof alphabet - 2)];
        line += (line.empty() ? "\"" : ",\"") + text + "\"";
      }
    } else {
      // Mostly quoted fields, with stray bytes among them.
      while (line.size() < length) {
        if (next(3) == 0) {
          line += alphabet[next(sizeof alphabet)];
        } else {
          line += "\"" + std::string(next(12), 'x') + "\",";
        }
      }
      line.resize(length);
    }
    const std::vector<std::string> fields = Fields(line.c_str());
    std::string_view views[9];
    size_t count = 0;
    if (!LCsvFieldViews(line.c_str(), views, 9, &count)) {
      EXPECT_NE(line.find("\"\""), std::string::npos) << line;  // only a doubled quote refuses
      continue;
    }
    ASSERT_EQ(count, std::min<size_t>(fields.size(), 9) + (fields.size() > 9)) << line;
    for (size_t i = 0; i < 9; ++i)
      ASSERT_EQ(std::string(views[i]), i < fields.size() ? fields[i] : "") << line << " field " << i;
  }
}

TEST(CsvFieldTokenizerTest, TakeFieldsCutAtACharacterBoundary) {
  // 258 ASCII bytes then a two-byte character: 259 bytes would split it, so it goes whole.
  std::string longField(258, 'x');
  longField += "\xC3\xA9";
  std::string line = "\"" + longField + "\",b,c";
  LCsvFieldTokenizer t(line.c_str());
  LShortString first, second;
  t.TakeFields(&first, &second, nullptr);
  EXPECT_EQ(first.Length(), 258u);
  EXPECT_STREQ(second.c_str(), "b");
  LLongString rest;
  t.TakeFieldText(rest);
  EXPECT_STREQ(rest.c_str(), "c");
  EXPECT_TRUE(t.AtEnd());

  const std::string quoted = "\"" + longField + "\"";
  LLongString text(quoted.c_str());
  LCsvFieldTokenizer whole(text);
  LLongString big;
  whole.TakeFieldText(big);
  EXPECT_EQ(std::string(big.c_str()), longField);
}

TEST(CsvListTest, ContainsAppendAndRemoveIgnoreCaseAndKeepItemsWhole) {
  EXPECT_TRUE(LCsvListContains("INV1,inv2,\"Inv3\"", "inv3"));
  EXPECT_TRUE(LCsvListContains("INV1,inv2", "Inv1"));
  EXPECT_FALSE(LCsvListContains("INV1,inv2", "inv"));
  EXPECT_FALSE(LCsvListContains("", "x"));

  LLongString list;
  LAppendCommaListItem(list, "A1");
  LAppendCommaListItem(list, "b2");
  LAppendCommaListItem(list, "a1");
  LAppendCommaListItem(list, "c,3");  // an item with a comma stays one item
  EXPECT_STREQ(list.c_str(), "A1,b2,a1,\"c,3\"");
  EXPECT_TRUE(LCsvListContains(list, "C,3"));

  LRemoveCommaListItem(list, "a1");  // every copy goes, whatever its case
  EXPECT_STREQ(list.c_str(), "b2,\"c,3\"");
  LRemoveCommaListItem(list, "b2");
  EXPECT_STREQ(list.c_str(), "\"c,3\"");
  LRemoveCommaListItem(list, "c,3");
  EXPECT_STREQ(list.c_str(), "");

  LLongString fields;
  LAppendCsvField(fields, "a\"b");
  LAppendCsvField(fields, "c\td");
  EXPECT_STREQ(fields.c_str(), "\"a\"\"b\",\"c d\"");
}

class CsvPythonTest : public LTempFolderTest {};

// Rows written by the row writer read back by python3's csv module.
TEST_F(CsvPythonTest, PythonReadsOurRows) {
  const std::vector<CsvRow> rows = {
      {"plain", "with,comma", "with \"quotes\"", ""},
      {"caf\xC3\xA9 \xE2\x82\xAC", "line\nbreak", "tab\there", "cr\rlf\r\n"},
      {"\"", "\"\"", ",", " lead and trail "},
  };
  const std::string path = PathOf("out.csv");
  for (const CsvRow& row : rows) {
    LCsvRowWriter writer;
    for (const std::string& f : row) writer.AddField(f.c_str());
    ASSERT_TRUE(writer.AppendRowToFile(path.c_str()));
  }
  // What python must read: our rule writes every byte 1-32 as a blank.
  std::vector<CsvRow> expected = rows;
  for (CsvRow& row : expected)
    for (std::string& f : row)
      for (char& c : f)
        if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) c = ' ';
  std::string script = std::string(kPythonDecodeRows) +
                       "import csv\n"
                       "got = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), strict=True))\n"
                       "want = rows()\n"
                       "print(got == want, got, want)\n"
                       "sys.exit(0 if got == want else 1)\n";
  std::string out;
  EXPECT_EQ(LTestRun({kPython, "-c", script, path}, &out, HexRows(expected)), 0) << out;
}

// CSV written by python3 (minimal quoting, embedded line breaks, each line end, with and without
// a byte-order mark) read by the import reader record by record.
TEST_F(CsvPythonTest, WeReadPythonRows) {
  const std::vector<CsvRow> rows = {
      {"Name", "Address", "Note"},
      {"O'Brien \"Bob\"", "1 High St\nFlat 2\nTown", "a,b"},
      {"caf\xC3\xA9", "crlf\r\ninside", ""},
      {"", "", "last"},
      {"\"quoted start", "cr\ronly", "end\""},
  };
  // Inside a field every line end reads back as a line feed.
  std::vector<CsvRow> expected = rows;
  for (CsvRow& row : expected)
    for (std::string& f : row) {
      std::string n;
      for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\r') {
          n += '\n';
          if (i + 1 < f.size() && f[i + 1] == '\n') ++i;
        } else {
          n += f[i];
        }
      }
      f = n;
    }
  // python's minimal quoting quotes a line break only when it is part of the row terminator, so
  // the LF and CR variants quote every field.
  struct Variant {
    const char* terminator;
    const char* encoding;
    const char* quoting;
  } variants[] = {
      {"\r\n", "utf-8", "0"}, {"\n", "utf-8", "1"}, {"\r", "utf-8", "1"}, {"\r\n", "utf-8-sig", "0"},
      {"\n", "utf-8-sig", "1"},
  };
  int n = 0;
  for (const Variant& v : variants) {
    const std::string path = PathOf("in" + std::to_string(n++) + ".csv");
    std::string script = std::string(kPythonDecodeRows) +
                         "import csv\n"
                         "with open(sys.argv[1], 'w', newline='', encoding=sys.argv[3]) as f:\n"
                         "    w = csv.writer(f, lineterminator=sys.argv[2], quoting=int(sys.argv[4]))\n"
                         "    for r in rows(): w.writerow(r)\n";
    ASSERT_EQ(LTestRun({kPython, "-c", script, path, v.terminator, v.encoding, v.quoting}, nullptr, HexRows(rows)), 0);

    LImportFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 5000)) << path;
    std::vector<CsvRow> got;
    while (reader.NextRecord()) {
      CsvRow row;
      for (LCsvFieldTokenizer t(reader.GetRecord()); !t.AtEnd(); t.Next()) row.push_back(t.Field());
      got.push_back(row);
    }
    // The tokenizer gives no empty field after a trailing comma, which python writes for a row
    // that ends with an empty field; compare the fields both have.
    ASSERT_EQ(got.size(), expected.size()) << v.encoding << " " << CsvHex(v.terminator);
    for (size_t i = 0; i < got.size(); ++i) {
      CsvRow want = expected[i];
      while (want.size() > got[i].size() && want.back().empty()) want.pop_back();
      EXPECT_EQ(got[i], want) << "row " << i << " " << v.encoding << " " << CsvHex(v.terminator);
    }
    EXPECT_EQ(reader.InvalidUtf8Count(), 0u);
  }
}
