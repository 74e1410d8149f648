// The JSON readers: the typed tree against python3's json module on a table of documents (among
// them answers shaped like the tax authority's VAT interface), the faults and their positions,
// cancelling, the nesting cap, and the small reader's path queries.
#include "foundation/formats/json.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "tests/support/cpu_time.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"

namespace {

class JsonRecordingWaitHandler : public LBlockingWaitHandler {
 public:
  bool Idle() override { return ++m_idleCalls > m_cancelAfter; }
  void ReportError(const char* text) override { m_reports += text; }
  int m_cancelAfter = 1 << 30;
  int m_idleCalls = 0;
  std::string m_reports;
};

std::string HexOf(std::string_view bytes) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    s += d[c >> 4];
    s += d[c & 15];
  }
  return s;
}

// One canonical line for a tree; the python script below prints the same for the same document.
// Non-negative integers are integers, every other number a real (a sign makes a real).
std::string Canonical(const LJsonValue& v) {
  char buf[64];
  switch (v.GetType()) {
    case LJsonValue::kNull: return "null";
    case LJsonValue::kBoolean: return v.Boolean() ? "true" : "false";
    case LJsonValue::kNumber:
      if (v.IsInteger()) {
        snprintf(buf, sizeof buf, "int:%lld", static_cast<long long>(v.Integer()));
      } else {
        snprintf(buf, sizeof buf, "real:%.17g", v.Real());
      }
      return buf;
    case LJsonValue::kString: return "str:" + HexOf(v.Text().View());
    case LJsonValue::kArray: {
      std::string s = "[";
      for (size_t i = 0; i < v.ElementCount(); ++i) s += (i ? "," : "") + Canonical(v.Element(i));
      return s + "]";
    }
    case LJsonValue::kObject: {
      std::string s = "{";
      for (const LJsonMember* m = v.FirstMember(); m; m = m->next)
        s += (m == v.FirstMember() ? "" : ",") + HexOf(m->name.View()) + ":" + Canonical(m->value);
      return s + "}";
    }
  }
  return "?";
}

const char kPythonCanonical[] = R"(
import json, sys
def c(v):
    if v is None: return 'null'
    if v is True: return 'true'
    if v is False: return 'false'
    if isinstance(v, int) and v >= 0: return 'int:%d' % v
    if isinstance(v, (int, float)): return 'real:%.17g' % float(v)
    if isinstance(v, str): return 'str:' + v.encode('utf-8', 'surrogatepass').hex()
    if isinstance(v, list): return '[' + ','.join(c(x) for x in v) + ']'
    return '{' + ','.join(k.encode('utf-8').hex() + ':' + c(x) for k, x in v.items()) + '}'
docs = sys.stdin.buffer.read().split(b'\0')
sys.stdout.write('\n'.join(c(json.loads(d.decode('utf-8'))) for d in docs))
)";

const char kVatObligations[] = R"({
  "obligations": [
    {
      "periodKey": "18A1",
      "start": "2017-01-01",
      "end": "2017-03-31",
      "due": "2017-05-07",
      "status": "F",
      "received": "2017-05-06"
    },
    {
      "periodKey": "18A2",
      "start": "2017-04-01",
      "end": "2017-06-30",
      "due": "2017-08-07",
      "status": "O"
    }
  ]
})";

const char kVatReturn[] = R"({
  "periodKey": "A001",
  "vatDueSales": 105.50,
  "vatDueAcquisitions": -100.45,
  "totalVatDue": 5.05,
  "vatReclaimedCurrPeriod": 105.15,
  "netVatDue": 100.10,
  "totalValueSalesExVAT": 300,
  "totalValuePurchasesExVAT": 300,
  "totalValueGoodsSuppliedExVAT": 3000,
  "totalAcquisitionsExVAT": 3000
})";

const char kVatSubmitted[] =
    "{\"processingDate\":\"2018-01-16T12:00:00.000Z\",\"paymentIndicator\":\"BANK\","
    "\"formBundleNumber\":\"256660290587\",\"chargeRefNumber\":\"aCxFaNx0FZsCvyWF\"}";

const char kVatErrorSimple[] = R"({"code":"INVALID_VRN","message":"Invalid VRN"})";

const char kVatErrorNested[] = R"({
  "code": "INVALID_REQUEST",
  "message": "Invalid request",
  "errors": [
    {"code": "INVALID_DATE_FROM", "message": "Invalid date from", "path": "/from"},
    {"code": "DATE_RANGE_TOO_LARGE", "message": "The date range is too large"}
  ]
})";

int Parse(const char* text, LJsonValue& root, LJsonParseState& state, JsonRecordingWaitHandler& wait) {
  return LJsonValue::Parse(state, wait, root, text);
}

}  // namespace

TEST(JsonReader, AgreesWithPythonOnTable) {
  const char* docs[] = {
      kVatObligations, kVatReturn, kVatSubmitted, kVatErrorSimple, kVatErrorNested,
      "{}", "[]", "12", "-12", "1.5", "1e3", "-0.25E-2", "true", "false", "null", "[true,false,null]",
      "[1, 2.5, -3, \"x\"]", "{\"a\":{\"b\":{\"c\":[1,[2,[3]]]}}}",
      "\"\\n\\\"\\u00e9\\ud83d\\ude00\\/\\\\\\t\"",
      "[\"caf\\u00e9 \xe2\x82\xac\", \"\\u0041\\u20AC\"]",
      "{\"empty\":\"\",\"list\":[],\"obj\":{}}",
      "  \r\n {\"crlf\" :\r\n 1 , \"b\" : [ 1 , 2 ] }  ",
      "[{\"a\":1},{\"a\":2},{}]",
      "9223372036854775807",
  };
  // A top-level string is read only inside a container; wrap such a document for us and python.
  std::vector<std::string> texts;
  std::string input;
  for (const char* doc : docs) {
    texts.push_back(doc[0] == '"' ? "[" + std::string(doc) + "]" : doc);
    input += (input.empty() ? "" : std::string(1, '\0')) + texts.back();
  }
  std::string output;
  ASSERT_EQ(LTestRun({"python3", "-c", kPythonCanonical}, &output, input), 0);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    size_t nl = output.find('\n', start);
    lines.push_back(output.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  ASSERT_EQ(lines.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const std::string& expected = lines[i];
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    ASSERT_EQ(Parse(text.c_str(), root, state, wait), 0) << text << " : " << wait.m_reports;
    EXPECT_EQ(Canonical(root), expected) << text;
  }
}

TEST(JsonReader, ReadsVatObligationsForUse) {
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  ASSERT_EQ(Parse(kVatObligations, root, state, wait), 0);
  const LJsonMember* list = root.FindMember("obligations");
  ASSERT_TRUE(list && list->value.GetType() == LJsonValue::kArray);
  ASSERT_EQ(list->value.ElementCount(), 2u);
  const LJsonMember* status = list->value.Element(1).FindMember("status");
  ASSERT_TRUE(status && status->value.GetType() == LJsonValue::kString);
  EXPECT_STREQ(status->value.Text().c_str(), "O");
  EXPECT_EQ(list->value.Element(1).FindMember("received"), nullptr);
  EXPECT_EQ(root.FindMember("Obligations"), nullptr);  // names compare case-sensitively
}

TEST(JsonReader, FaultsNameTheirReasonAndPosition) {
  struct Case {
    const char* text;
    const char* reason;
    int line, column;
  } cases[] = {
      {"1 2", "Must be exactly one root value.", 1, 3},
      {"", "Must be exactly one root value.", 1, 0},
      {"[1,,2]", "", 1, 3},
      {"[1,\n2,\n  x]", "Failed to parse value.", 3, 3},
      {"[1,\r\n2,\r\n  x]", "Failed to parse value.", 3, 3},
      {"[\"abc", "String isn't delimited by double quote.", 1, 5},
      {"[\"\\u12G4\"]", "Character isn't in range [0; F]", 1, 1},
      {"[\"\\u12", "String isn't delimited by double quote.", 1, 6},
  };
  for (const auto& c : cases) {
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    EXPECT_EQ(Parse(c.text, root, state, wait), 2) << c.text;
    EXPECT_STREQ(state.error.c_str(), c.reason) << c.text;
    EXPECT_EQ(state.line, c.line) << c.text;
    EXPECT_EQ(state.column, c.column) << c.text;
    char expected[300];
    snprintf(expected, sizeof expected, "Error near(%d:%d): %s", c.line, c.column, c.reason);
    EXPECT_EQ(wait.m_reports, expected) << c.text;
  }
  // A document cut off inside a container is refused, however far it got.
  for (const char* cut : {"{\"a\":1", "{\"access_token\": \"AT-x\", ", "[1, [2", "{\"a\": {"}) {
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    EXPECT_EQ(Parse(cut, root, state, wait), 2) << cut;
    EXPECT_NE(wait.m_reports.find("ends inside"), std::string::npos) << cut;
  }
  // A bare name and value is refused without a report.
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  EXPECT_EQ(Parse("\"a\": 1", root, state, wait), 2);
  EXPECT_EQ(wait.m_reports, "");
}

TEST(JsonReader, ForgivingForms) {
  struct Case {
    const char* text;
    const char* canonical;
  } cases[] = {
      {"{\"a\":1,\"a\":2}", "{61:int:2}"},        // a repeated name reuses the first member
      {"{\"a\":{\"x\":1},\"a\":{\"y\":2}}", "{61:{79:int:2}}"},  // whose container value is replaced
      {"[\"x\":1]", "{78:int:1}"},               // a name inside an array makes a member
      {"[1 2]", "[int:1,int:2]"},
      {"[\"q\\x\"]", "[str:71]"},                 // an unknown escape drops both bytes
  };
  for (const auto& c : cases) {
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    ASSERT_EQ(Parse(c.text, root, state, wait), 0) << c.text << wait.m_reports;
    if (root.GetType() == LJsonValue::kArray && root.MemberCount() == 1 && root.ElementCount() == 0) {
      // The member kept inside an array: compare it as an object.
      EXPECT_EQ(HexOf(root.FirstMember()->name.View()) == "78" ? "{78:" + Canonical(root.FirstMember()->value) + "}" : "",
                c.canonical);
    } else {
      EXPECT_EQ(Canonical(root), c.canonical) << c.text;
    }
  }
}

TEST(JsonReader, CancelsThroughTheWaitHandler) {
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  wait.m_cancelAfter = 3;
  EXPECT_EQ(Parse("[1,2,3,4,5,6]", root, state, wait), 1);
  EXPECT_EQ(wait.m_reports, "");
}

TEST(JsonReader, DeepNestingIsRefusedNotOverflowed) {
  for (const char open : {'[', '{'}) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += open == '[' ? "[" : "{\"a\":";
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    EXPECT_EQ(Parse(text.c_str(), root, state, wait), 2);
    EXPECT_STREQ(state.error.c_str(), "Containers are nested too deeply.");
  }
  std::string ok = std::string(kLJsonMaxDepth, '[') + std::string(kLJsonMaxDepth, ']');
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  EXPECT_EQ(Parse(ok.c_str(), root, state, wait), 0);
}

// An answer of 100,000 members (1.2 MB) costs either reader less than 200 times what a plain
// answer of the same size does, 120 members of long texts (10 to 25 times: the cost of making each
// member); a reader that looks each new member up among the earlier ones, or walks the list to add
// it, takes more than a thousand times as long. Either holds less than 14 times the answer's size
// (11 and 5 times), where names kept in buffers of their longest length held 25 and 20 times.
TEST(JsonReaders, AnObjectOfManyMembersCostsAboutWhatAPlainOneDoes) {
  std::string many = "{";
  for (int i = 0; i < 100000; ++i) many += "\"member" + std::to_string(i) + "\":1,";
  many.back() = '}';
  std::string plain = "{";
  for (int i = 0; plain.size() + 10020 < many.size(); ++i)
    plain += "\"member" + std::to_string(i) + "\":\"" + std::string(10000, 'x') + "\",";
  plain += "\"last\":\"" + std::string(many.size() - plain.size() - 10, 'x') + "\"}";
  ASSERT_EQ(plain.size(), many.size());

  auto full = [](const std::string& text) {
    LJsonValue root;
    LJsonParseState state;
    JsonRecordingWaitHandler wait;
    EXPECT_EQ(LJsonValue::Parse(state, wait, root, text.c_str()), 0);
  };
  auto small = [](const std::string& text) {
    LJsonTextObject object;
    const char* p = text.c_str();
    object.Parse(p);
  };
  for (const auto& reader : {std::function<void(const std::string&)>(full), std::function<void(const std::string&)>(small)}) {
    double plainSeconds = LTestLeastCpuSeconds([&] { reader(plain); });
    double manySeconds = LTestLeastCpuSeconds([&] { reader(many); });
    EXPECT_LT(manySeconds, 200 * plainSeconds) << manySeconds << " s against " << plainSeconds << " s";
    const double times = double(LTestPeakHeapBytes([&] { reader(many); })) / double(many.size());
    EXPECT_LT(times, 14) << "times its size held at most";
  }
  // Every member is there, the last found as the first is.
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  ASSERT_EQ(LJsonValue::Parse(state, wait, root, many.c_str()), 0);
  EXPECT_EQ(root.MemberCount(), 100000u);
  ASSERT_NE(root.FindMember("member99999"), nullptr);
  EXPECT_EQ(root.FindMember("member99999")->value.Integer(), 1);
  LJsonTextObject object;
  const char* p = many.c_str();
  object.Parse(p);
  LStringLongTemplate<char> last;
  ASSERT_TRUE(object.GetPath("member99999", last));
  EXPECT_STREQ(last.c_str(), "1");
}

TEST(JsonValue, ElementsMoveAndTake) {
  LJsonValue root;
  LJsonParseState state;
  JsonRecordingWaitHandler wait;
  ASSERT_EQ(Parse("[\"a\",[1],{\"k\":true},4,5]", root, state, wait), 0);
  LJsonValue* taken = root.TakeElement(1);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(Canonical(*taken), "[int:1]");
  delete taken;
  EXPECT_EQ(Canonical(root), "[str:61,{6b:true},int:4,int:5]");
  EXPECT_EQ(root.TakeElement(9), nullptr);
  LJsonValue other;
  other.MoveFrom(root);
  EXPECT_EQ(root.GetType(), LJsonValue::kObject);
  EXPECT_EQ(root.ElementCount(), 0u);
  EXPECT_EQ(other.ElementCount(), 4u);
}

TEST(JsonTextReader, PathQueries) {
  const char* text = R"({"access_token" : "ya29.a0Af\"x\u00e9",
    "expires_in": 3599,
    "scope": "https://mail.example/ smtp",
    "ok": true
    ,"error": {"code": 401, "message": "Invalid credentials"},
    "value": [{"id": "first"}, {"id": "second", "tags": ["a", "b"]}],
    "grid": [[1, 2], [3, 4]],
    "after": "grid"
  })";
  LJsonTextObject object;
  const char* p = text;
  object.Parse(p);
  struct Case {
    const char* path;
    bool found;
    const char* value;
  } cases[] = {
      {"access_token", true, "ya29.a0Af\\\"x\\u00e9"},
      {"expires_in", true, "3599"},
      {"ok", true, "true"},
      {"error/message", true, "Invalid credentials"},
      {"error/code", true, "401"},
      {"value[0]/id", true, "first"},
      {"value[1]/id", true, "second"},
      {"value[2]/id", false, ""},
      {"value[0]", false, ""},
      {"grid", true, "[1, 2], [3, 4]"},
      {"after", true, "grid"},
      {"missing", false, ""},
      {"error/missing", false, ""},
  };
  for (const auto& c : cases) {
    LStringLongTemplate<char> out;
    EXPECT_EQ(object.GetPath(c.path, out), c.found) << c.path;
    EXPECT_STREQ(out.c_str(), c.value) << c.path;
    LStringShortTemplate<char> fixed;
    EXPECT_EQ(object.GetPathInto(c.path, fixed), c.found) << c.path;
    EXPECT_STREQ(fixed.c_str(), c.value) << c.path;
  }
}

TEST(JsonTextReader, StopsQuietlyOnBadOrDeepInput) {
  const char* inputs[] = {"", "no braces", "{\"a\":", "{\"a\":\"unterminated", "{\"a\" 1 ! \"b\":2}", "{\"\":1}"};
  for (const char* in : inputs) {
    LJsonTextObject object;
    const char* p = in;
    object.Parse(p);
    LStringLongTemplate<char> out;
    EXPECT_FALSE(object.GetPath("b", out)) << in;
  }
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
  LJsonTextObject object;
  const char* p = deep.c_str();
  object.Parse(p);  // must neither overflow the stack nor fail
  LStringLongTemplate<char> out;
  EXPECT_FALSE(object.GetPath("a/a/a/b", out));
}
