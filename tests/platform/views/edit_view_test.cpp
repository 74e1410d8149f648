// The edit view's rich text in the headless backend: character formatting over ranges and the
// typing attributes with undo that restores exactly what was there, paragraph formatting, ranges
// outside the text, RTF in and out, text from files (and the files refused), the selection saved
// across focus changes, link detection and link clicks, line and wrapped-line queries, margins.
#include "platform/views/edit_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/formats/rtf.h"
#include "platform/views/hyperlink.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/edit_controls.h"

namespace {

enum { kNotes = 40, kOther = 41, kChangedCmd = 502, kSelectionCmd = 503 };

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
  g_opened.push_back(url);
  return true;
}

class EditViewTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LHeadlessDriver::Settle();
    window.log.clear();
    m_folder = LTestHome() + "/edit-view-files";
    mkdir(m_folder.c_str(), 0700);
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaEditViewImpl* MakeEdit(std::vector<int> set = {kLEditViewRichText}, int id = kNotes) {
    LEditFlags flags;
    for (int f : set) flags.flags[f] = true;
    LCreateEditView(&window, id, flags, {10, 10, 300, 120});
    return LFindEditView(&window, id);
  }
  static LHeadlessViewPeer* PeerOf(LCocoaView* view) { return static_cast<LHeadlessViewPeer*>(view->Peer()); }
  // Runs as "[flags]text" with b i u s, the size and the colour's red part.
  static std::string Runs(const LCocoaEditViewImpl* edit) {
    std::string out;
    size_t pos = 0;
    const LRichText& t = edit->RichText();
    for (const LRichRun& r : t.Runs()) {
      const LCharAttributes& a = r.attributes;
      out += "[";
      out += a.bold ? "b" : "";
      out += a.italic ? "i" : "";
      out += a.underline ? "u" : "";
      out += a.strikeOut ? "s" : "";
      if (a.points) out += std::to_string(static_cast<int>(a.points));
      if (a.hasColor) out += "c" + std::to_string(a.color.red);
      if (!a.family.empty()) out += a.family;
      if (!a.link.empty()) out += "->" + a.link;
      out += "]" + t.Text().substr(pos, r.length);
      pos += r.length;
    }
    return out;
  }
  std::string WriteFile(const char* name, const std::string& bytes) {
    std::string path = m_folder + "/" + name;
    LTestWriteFile(path, bytes);
    return path;
  }
  RecordingWindow window;
  std::string m_folder;
};

TEST_F(EditViewTest, CharacterFormattingUndoRestoresExactlyWhatWasThere) {
  LCocoaEditViewImpl* edit = MakeEdit();
  LSetControlText(&window, kNotes, "half bold text");
  edit->SetBold(true, {0, 4});
  edit->SetItalic(true, {2, 7});
  ASSERT_EQ(Runs(edit), "[b]ha[bi]lf[i] bold[] text");
  // Bold over a half-bold range makes all of it bold; undo gives back the mixture, not "none".
  edit->SetBold(true, {0, 9});
  EXPECT_EQ(Runs(edit), "[b]ha[bi]lf bold[] text");
  EXPECT_TRUE(edit->GetBoldForRange({0, 9}));
  edit->Undo();
  EXPECT_EQ(Runs(edit), "[b]ha[bi]lf[i] bold[] text");
  EXPECT_FALSE(edit->GetBoldForRange({0, 9}));  // the last run is not bold
  edit->Redo();
  EXPECT_EQ(Runs(edit), "[b]ha[bi]lf bold[] text");
  // One run selected, or two.
  edit->SetSelectedRange({0, 2});
  EXPECT_TRUE(edit->IsSelectionSameCharProperties());
  edit->SetSelectedRange({0, 4});
  EXPECT_FALSE(edit->IsSelectionSameCharProperties());
  // The rich peer shows what the model holds.
  ASSERT_NE(PeerOf(edit)->RichText(), nullptr);
  EXPECT_TRUE(*PeerOf(edit)->RichText() == edit->RichText());

  struct Case {
    const char* name;
    void (*apply)(LCocoaEditViewImpl*);
    const char* runs;
  };
  const Case cases[] = {
      {"underline", [](LCocoaEditViewImpl* e) { e->SetUnderline(true, {5, 4}); }, "[b]ha[bi]lf [biu]bold[] text"},
      {"strike-out", [](LCocoaEditViewImpl* e) { e->SetStrikeOut(true, {10, 4}); }, "[b]ha[bi]lf bold[] [s]text"},
      {"size", [](LCocoaEditViewImpl* e) { e->SetFontSize(20, {0, 2}); }, "[b20]ha[bi]lf bold[] text"},
      {"family", [](LCocoaEditViewImpl* e) { e->SetFont("Liberation Serif", {10, 4}); },
       "[b]ha[bi]lf bold[] [Liberation Serif]text"},
      {"colour", [](LCocoaEditViewImpl* e) { LRichColor red{200, 0, 0}; e->SetFontColor(&red, {9, 5}); },
       "[b]ha[bi]lf bold[c200] text"},
  };
  for (const Case& c : cases) {
    const std::string before = Runs(edit);
    c.apply(edit);
    EXPECT_EQ(Runs(edit), c.runs) << c.name;
    edit->Undo();
    EXPECT_EQ(Runs(edit), before) << c.name;
  }
  // Two families changed to one, and back (the undo a mixed range would otherwise not have).
  edit->SetFont("Liberation Serif", {0, 2});
  edit->SetFont("Liberation Mono", {0, 5});
  char family[260];
  EXPECT_TRUE(edit->GetFontForRange({0, 5}, family));
  EXPECT_STREQ(family, "Liberation Mono");
  edit->Undo();
  EXPECT_FALSE(edit->GetFontForRange({0, 5}, family));
  EXPECT_TRUE(edit->GetFontForRange({0, 2}, family));
  EXPECT_STREQ(family, "Liberation Serif");
}

TEST_F(EditViewTest, TypingAttributesRangesOutsideTheTextAndColourReports) {
  LCocoaEditViewImpl* edit = MakeEdit();
  LSetControlText(&window, kNotes, "abc");
  LSetTextChangeCommand(&window, kNotes, kChangedCmd);
  window.log.clear();
  // An empty range changes no text and makes no undo step; the next typed character takes it.
  edit->SetSelectedRange({3, 0});
  edit->SetItalic(true, {3, 0});
  EXPECT_FALSE(edit->CanUndo());
  EXPECT_TRUE(edit->GetItalicForRange({3, 0}));
  EXPECT_TRUE(PeerOf(edit)->Replace(3, 0, "d"));
  EXPECT_EQ(Runs(edit), "[]abc[i]d");
  // Typing goes on in the italic.
  EXPECT_TRUE(PeerOf(edit)->Replace(4, 0, "e"));
  EXPECT_EQ(Runs(edit), "[]abc[i]de");

  // Ranges reaching past the text change nothing and read as false, 0 or black.
  const std::string before = Runs(edit);
  for (LTextRange r : {LTextRange{4, 2}, LTextRange{6, 0}, LTextRange{100, 1}}) {
    edit->SetBold(true, r);
    edit->SetUnderline(true, r);
    LRichColor blue{0, 0, 255};
    edit->SetFontColor(&blue, r);
    edit->SetAlignmentX(1, r);
    if (r.length) {
      EXPECT_FALSE(edit->GetBoldForRange(r));
      EXPECT_FALSE(edit->GetUnderlineForRange(r));
      EXPECT_EQ(edit->GetFontSizeForRange(r), 0);
    }
  }
  EXPECT_EQ(Runs(edit), before);
  // Values out of range are ignored too.
  edit->SetFontSize(-3, {0, 2});
  edit->SetFontSize(1e9, {0, 2});
  edit->SetFirstLineHeadIndent(std::numeric_limits<float>::quiet_NaN(), {0, 2});
  EXPECT_EQ(Runs(edit), before);
  EXPECT_EQ(edit->GetFontSizeForRange({0, 2}), 13.0);  // the view's font size

  // A colour the range already has is no change; another one is reported as one.
  window.log.clear();
  edit->SetFontColor(nullptr, {0, 2});  // black over a range, which it showed already
  EXPECT_EQ(window.TakeCommands(), "");
  edit->SetFontColor(nullptr, {0, 2});
  EXPECT_EQ(window.TakeCommands(), "");
  LRichColor green{0, 128, 0};
  edit->SetFontColor(&green, {0, 2});
  EXPECT_EQ(window.TakeCommands(), "cmd:502");
  EXPECT_EQ(edit->GetFontColorForRange({0, 1}).green, 128);
  EXPECT_EQ(edit->GetFontColorForRange({3, 1}).green, 0);  // none reads black
  LRichColor back;
  EXPECT_FALSE(edit->GetBackColorForRange({0, 1}, &back));
  LRichColor yellow{255, 255, 0};
  edit->SetBackColor(&yellow, {0, 1});
  EXPECT_TRUE(edit->GetBackColorForRange({0, 1}, &back));
  EXPECT_EQ(back.blue, 0);
  edit->SetBackColor(nullptr, {0, 1});
  EXPECT_FALSE(edit->GetBackColorForRange({0, 1}, &back));
}

TEST_F(EditViewTest, ParagraphFormattingCoversTheTouchedParagraphsOnly) {
  LCocoaEditViewImpl* edit = MakeEdit();
  LSetControlText(&window, kNotes, "one\ntwo\nthree");
  // A caret in the middle of a paragraph centres the whole paragraph.
  edit->SetAlignmentX(1, {5, 0});
  EXPECT_EQ(edit->GetAlignmentX({4, 3}), 1);
  EXPECT_EQ(edit->GetAlignmentX({0, 1}), 0);
  EXPECT_EQ(edit->GetAlignmentX({9, 0}), 0);
  // Across two paragraphs only the one value changes; each keeps its own alignment.
  edit->SetAlignmentX(2, {0, 1});
  edit->SetFirstLineHeadIndent(18, {2, 4});
  EXPECT_EQ(edit->GetFirstLineHeadIndent({0, 0}), 18);
  EXPECT_EQ(edit->GetFirstLineHeadIndent({5, 0}), 18);
  EXPECT_EQ(edit->GetFirstLineHeadIndent({9, 0}), 0);
  EXPECT_EQ(edit->GetAlignmentX({0, 0}), 2);
  EXPECT_EQ(edit->GetAlignmentX({5, 0}), 1);
  edit->SetParagraphSpaceBefore(4, {9, 2});
  edit->SetParagraphSpaceAfter(6, {9, 2});
  EXPECT_EQ(edit->GetParagraphSpaceBefore({10, 0}), 4);
  EXPECT_EQ(edit->GetParagraphSpaceAfter({10, 0}), 6);
  // Undo walks back one value at a time, exactly.
  edit->Undo();
  edit->Undo();
  edit->Undo();
  EXPECT_EQ(edit->GetFirstLineHeadIndent({0, 0}), 0);
  EXPECT_EQ(edit->GetAlignmentX({0, 0}), 2);
  EXPECT_EQ(edit->GetAlignmentX({5, 0}), 1);
  // Values outside 0 to 2 are left; an empty text has no paragraph to format.
  edit->SetAlignmentX(7, {0, 0});
  EXPECT_EQ(edit->GetAlignmentX({0, 0}), 0);
  LSetControlText(&window, kNotes, "");
  edit->SetAlignmentX(1, {0, 0});
  EXPECT_EQ(edit->GetAlignmentX({0, 0}), 0);
  EXPECT_FALSE(edit->CanUndo());
}

TEST_F(EditViewTest, RtfAndFilesReplaceTheTextOrAreRefusedWithTheOldTextKept) {
  LCocoaEditViewImpl* edit = MakeEdit();
  LSetControlText(&window, kNotes, "start");
  edit->SetBold(true, {0, 2});
  std::string rtf = edit->GetRTFText();
  LStringLongTemplate<char> long_;
  long_.AssignText("stale");
  edit->GetRTFTextLong(long_);
  EXPECT_EQ(std::string(long_.c_str()), rtf);

  LCocoaEditViewImpl* other = MakeEdit({kLEditViewRichText}, kOther);
  window.log.clear();
  ASSERT_TRUE(other->SetRTFText(rtf.data(), rtf.size()));
  EXPECT_EQ(Runs(other), "[b]st[]art");
  EXPECT_EQ(window.TakeCommands(), "cmd:41");  // a rich view reports text set by code

  struct Refusal {
    const char* name;
    std::string path;
    bool rtf;
  };
  std::string deep = "{\\rtf1 " + std::string(100000, '{') + std::string(100000, '}') + "}";
  std::string big(LCocoaEditViewImpl::kMaxFileBytes + 1, 'a');
  const Refusal refusals[] = {
      {"missing", m_folder + "/none.txt", false},
      {"a folder", m_folder, false},
      {"a device", "/dev/zero", false},
      {"too large", WriteFile("big.txt", big), false},
      {"not UTF-8", WriteFile("latin1.txt", "caf\xe9"), false},
      {"a zero byte", WriteFile("zero.txt", std::string("a\0b", 3)), false},
      {"RTF nested too deeply", WriteFile("deep.rtf", deep), true},
      {"RTF cut off", WriteFile("cut.rtf", "{\\rtf1 {\\b open"), true},
      {"not RTF", WriteFile("plain.rtf", "plain"), true},
  };
  for (const Refusal& r : refusals) {
    window.log.clear();
    bool taken = r.rtf ? other->SetRTFTextFromFile(r.path.c_str()) : other->SetTextFromFile(r.path.c_str());
    EXPECT_FALSE(taken) << r.name;
    EXPECT_NE(other->RefusalText(), "") << r.name;
    EXPECT_EQ(Runs(other), "[b]st[]art") << r.name;
    EXPECT_EQ(window.TakeCommands(), "") << r.name;
  }
  EXPECT_TRUE(other->SetTextFromFile(WriteFile("ok.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\nzwei\x07").c_str()));
  EXPECT_EQ(other->Text(), "Grüße\nzwei");
  EXPECT_EQ(other->RefusalText(), "");
  EXPECT_TRUE(other->SetRTFTextFromFile(WriteFile("ok.rtf", rtf).c_str()));
  EXPECT_EQ(Runs(other), "[b]st[]art");

  // One line: paragraphs of RTF become blanks, their runs kept.
  LCocoaEditViewImpl* line = MakeEdit({kLEditViewSingleLine, kLEditViewRichText}, 42);
  std::string two = "{\\rtf1 {\\b one}\\par two}";
  ASSERT_TRUE(line->SetRTFText(two.data(), two.size()));
  EXPECT_EQ(Runs(line), "[b]one[] two");
}

TEST_F(EditViewTest, ASelectionSavedAtFocusLossSurvivesTheClickBack) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LCreateTextInput(&window, kOther, "", {10, 200, 200, 24});
  LSetControlText(&window, kNotes, "select some words here");
  LFindCommandTarget(&window, kNotes)->SetCommandIdForKey(kSelectionCmd, &kLSelectionChangedKey);
  LFocusControl(&window, kNotes);
  PeerOf(edit)->Select(7, 11);
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{7, 4}));
  EXPECT_EQ(window.TakeCommands(), "cmd:503");
  // Tab away and click back inside the selection: the click's caret does not replace it.
  LFocusControl(&window, kOther);
  EXPECT_TRUE(edit->HasSavedSelection());
  LFocusControl(&window, kNotes);
  EXPECT_EQ(PeerOf(edit)->SelectionStart(), 7u);
  EXPECT_EQ(PeerOf(edit)->SelectionEnd(), 11u);
  LMouseEventData mouse;
  mouse.kind = kLMouseDown;
  edit->PeerMouse(mouse);
  PeerOf(edit)->Select(9, 9);
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{7, 4}));
  mouse.kind = kLMouseUp;
  edit->PeerMouse(mouse);
  EXPECT_FALSE(edit->HasSavedSelection());
  Backend()->AdvanceMs(LCocoaEditViewImpl::kDoubleClickMs);  // the single click is reported
  // Once the press is over, the next click places the caret.
  PeerOf(edit)->Select(9, 9);
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{9, 0}));
  // A click outside the restored selection is taken at once.
  LFocusControl(&window, kOther);
  LFocusControl(&window, kNotes);
  PeerOf(edit)->Select(1, 1);
  EXPECT_EQ(edit->SelectedRange(), (LTextRange{1, 0}));
  // A saved selection that no longer fits the text is forgotten.
  PeerOf(edit)->Select(15, 22);
  LFocusControl(&window, kOther);
  LSetControlText(&window, kNotes, "short");
  LFocusControl(&window, kNotes);
  EXPECT_FALSE(edit->HasSavedSelection());
  // The formatting queries read the character before a caret (the first one at the start).
  LSetControlText(&window, kNotes, "a😀b");
  edit->SetSelectedRange({3, 0});
  EXPECT_EQ(edit->GetSelectionRange(), (LTextRange{1, 2}));
  edit->SetSelectedRange({0, 0});
  EXPECT_EQ(edit->GetSelectionRange(), (LTextRange{0, 1}));
}

TEST_F(EditViewTest, LinksAreDetectedWhileTypingAndOpenThroughTheCheckedOpener) {
  LCocoaEditViewImpl* edit = MakeEdit({kLEditViewRichText, kLEditViewDetectLinks});
  LFocusControl(&window, kNotes);
  EXPECT_TRUE(PeerOf(edit)->Type("see www.example.com, or mail mailto:ann@example.com"));
  EXPECT_EQ(Runs(edit),
            "[]see [->http://www.example.com]www.example.com[], or mail "
            "[->mailto:ann@example.com]mailto:ann@example.com");
  // Editing the address moves the link with it; breaking it up takes the link away.
  EXPECT_TRUE(PeerOf(edit)->Replace(19, 0, "/a"));
  EXPECT_NE(Runs(edit).find("[->http://www.example.com/a]www.example.com/a[],"), std::string::npos) << Runs(edit);
  EXPECT_TRUE(PeerOf(edit)->Replace(7, 1, " "));
  EXPECT_EQ(Runs(edit).find("example.com/a]"), std::string::npos) << Runs(edit);

  LURLOpener installed = LGetURLOpener();
  LSetURLOpener(RecordOpen);
  g_opened.clear();
  size_t mail = edit->Text().find("mailto:");
  edit->PeerCharacterClicked(mail + 3);
  edit->PeerCharacterClicked(0);  // no link there
  edit->PeerCharacterClicked(10000);
  EXPECT_EQ(g_opened, std::vector<std::string>{"mailto:ann@example.com"});
  // A link read from RTF keeps its own text; a plain view detects nothing.
  std::string rtf = "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://a.example/\"}{\\fldrslt our site}}}";
  ASSERT_TRUE(edit->SetRTFText(rtf.data(), rtf.size()));
  EXPECT_EQ(Runs(edit), "[->https://a.example/]our site");
  LCocoaEditViewImpl* plain = MakeEdit({kLEditViewDetectLinks}, kOther);
  LSetControlText(&window, kOther, "http://example.com");
  EXPECT_EQ(Runs(plain), "[]http://example.com");
  LSetURLOpener(installed);
}

TEST_F(EditViewTest, LineQueriesWrappedLinesAndMargins) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LSetControlText(&window, kNotes, "first\nsecond line\n");
  EXPECT_EQ(edit->LineLength(0), 6);
  EXPECT_EQ(edit->LineLength(8), 12);
  EXPECT_EQ(edit->LineLength(100), 0);
  EXPECT_EQ(edit->WrappedLineCount(), 2);
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word ";
  LSetControlText(&window, kNotes, words.c_str());
  int wide = edit->WrappedLineCount();
  EXPECT_GT(wide, 2);
  // Margins narrow the text: more lines, and the peer shows them.
  edit->SetLeftMargin(60, 60);
  EXPECT_GT(edit->WrappedLineCount(), wide);
  EXPECT_EQ(PeerOf(edit)->LeftMargin(), 60);
  edit->SetLeftMargin(-1, 5);  // refused
  EXPECT_EQ(edit->LeftMargin(), 60);
  // Without wrapping a line is a line.
  LCocoaEditViewImpl* line = MakeEdit({kLEditViewHScroller}, kOther);
  LSetControlText(&window, kOther, words.c_str());
  EXPECT_EQ(line->WrappedLineCount(), 1);
  LSetControlText(&window, kOther, "");
  EXPECT_EQ(line->WrappedLineCount(), 0);
}

}  // namespace
