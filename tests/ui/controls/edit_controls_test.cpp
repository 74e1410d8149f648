// Edit views and hyperlinks by window and ID in the headless backend: creation from the flags,
// the text functions on an edit view, the user's edits through the peer with their filters and
// limits, hostile and over-long text, clicks and focus commands; links that send their ID or open
// their address, through a real opener process; and refusals on other classes and unknown IDs.
#include "ui/controls/edit_controls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/string.h"
#include "platform/views/edit_view.h"
#include "platform/views/hyperlink.h"
#include "platform/views/scroll_view.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/url_opener_peer.h"

namespace {

enum { kNotes = 40, kInput = 41, kEditControlsLink = 42, kButton = 43, kLimitCmd = 501, kChangedCmd = 502 };

class EditControlsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
    LCreateTextInput(&window, kInput, "", {10, 200, 200, 24});
    LCreateButton(&window, kButton, "Go", {10, 240, 80, 24});
    LHeadlessDriver::Settle();
    window.log.clear();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  LCocoaEditViewImpl* MakeEdit(const std::vector<int>& set, int id = kNotes) {
    LEditFlags flags;
    for (int f : set) flags.flags[f] = true;
    LCreateEditView(&window, id, flags, {10, 10, 300, 120});
    return LFindEditView(&window, id);
  }
  static LHeadlessViewPeer* PeerOf(LCocoaView* view) { return static_cast<LHeadlessViewPeer*>(view->Peer()); }
  std::string Text(int id = kNotes) {
    char buffer[260];
    return LGetControlText(&window, id, buffer, sizeof buffer) ? buffer : "(null)";
  }
  std::string Commands() { return window.TakeCommands(); }
  RecordingWindow window;
};

TEST_F(EditControlsTest, TheFlagsChooseScrollersBorderLimitAndFilters) {
  struct Case {
    const char* name;
    std::vector<int> flags;
    bool hScroller, vScroller, wraps, bordered;
    uint32_t limit;
  };
  const Case cases[] = {
      {"plain", {}, false, false, true, false, UINT32_MAX},
      {"multi-line layout form", {kLEditViewResizes, kLEditViewBorder, kLEditViewVScroller, kLEditViewDetectLinks},
       false, true, true, true, UINT32_MAX},
      {"both scrollers", {kLEditViewHScroller, kLEditViewVScroller}, true, true, false, false, UINT32_MAX},
      // Single line: no scrollers on the scroll view, the text scrolls sideways inside.
      {"single line", {kLEditViewSingleLine, kLEditViewVScroller}, true, false, false, false, 32767},
  };
  int id = 100;
  for (const Case& c : cases) {
    LCocoaEditViewImpl* edit = MakeEdit(c.flags, ++id);
    ASSERT_NE(edit, nullptr) << c.name;
    auto* scroll = static_cast<LCustomCocoaScrollView*>(LFindControl(window.m_view, id));
    EXPECT_EQ(scroll->DocumentView(), edit) << c.name;
    EXPECT_EQ(edit->Frame().width, 300) << c.name;  // as large as the scroll view's content
    EXPECT_EQ(PeerOf(edit)->HasHorizontalScroller(), c.hScroller) << c.name;
    EXPECT_EQ(PeerOf(edit)->HasVerticalScroller(), c.vScroller) << c.name;
    EXPECT_EQ(PeerOf(edit)->Wraps(), c.wraps) << c.name;
    EXPECT_EQ(PeerOf(edit)->Bordered(), c.bordered) << c.name;
    EXPECT_EQ(edit->MaximumTextLength(), c.limit) << c.name;
  }
  EXPECT_FALSE(LFindEditView(&window, 102)->DetectsLinks());  // links only with rich text
  // The layout pass moves the scroll view; the edit view follows it.
  LSetControlRect(&window, 102, {0, 0, 200, 80});
  EXPECT_EQ(LFindEditView(&window, 102)->Frame().height, 80);
}

TEST_F(EditControlsTest, TheTextFunctionsReadAndWriteTheEditViewAndRefuseOtherClasses) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LSetControlText(&window, kNotes, "First line\nSecond line");
  EXPECT_EQ(Text(), "First line\nSecond line");
  EXPECT_EQ(PeerOf(edit)->Text(), "First line\nSecond line");
  // Set by code into a plain view without the focus: no report, not changed.
  EXPECT_EQ(Commands(), "");
  EXPECT_FALSE(LIsControlTextChanged(&window, kNotes));
  EXPECT_EQ(edit->LineCount(), 2);
  EXPECT_EQ(edit->CharIndexOfLine(1), 11);
  EXPECT_EQ(edit->LineOfCharIndex(12), 1);
  LSetControlPrompt(&window, kNotes, "Notes for the customer");
  EXPECT_EQ(PeerOf(edit)->Placeholder(), "Notes for the customer");
  LEditViewSetReadOnly(&window, kNotes, true);
  EXPECT_FALSE(PeerOf(edit)->Editable());
  EXPECT_FALSE(PeerOf(edit)->Type("more"));
  LEditViewSetReadOnly(&window, kNotes, false);

  // With the focus, a change set by code is reported: the control ID without a command.
  LFocusControl(&window, kNotes);
  LSetControlText(&window, kNotes, "Again");
  EXPECT_EQ(Commands(), "cmd:40");
  LSetTextChangeCommand(&window, kNotes, kChangedCmd);
  LSetControlInt(&window, kNotes, -12);
  EXPECT_EQ(Commands(), "cmd:502");
  EXPECT_EQ(LGetControlInt(&window, kNotes), -12);

  // Other classes and unknown IDs: nothing happens, neutral answers.
  EXPECT_EQ(LFindEditView(&window, kInput), nullptr);
  EXPECT_EQ(LFindEditView(&window, kButton), nullptr);
  EXPECT_EQ(LFindEditView(&window, 999), nullptr);
  LEditViewSetReadOnly(&window, kInput, true);
  EXPECT_TRUE(static_cast<LCocoaTextInputImpl*>(LFindControlOf(&window, kInput))->IsEditable());
  LEditViewSetReadOnly(&window, 999, true);
  EXPECT_EQ(Text(999), "(null)");
  EXPECT_FALSE(LIsControlTextChanged(&window, 999));
}

TEST_F(EditControlsTest, ARichTextViewReportsTextSetByCodeWithoutTheFocus) {
  MakeEdit({kLEditViewRichText});
  LSetControlText(&window, kNotes, "Bold words");
  EXPECT_EQ(Commands(), "cmd:40");
  EXPECT_TRUE(LIsControlTextChanged(&window, kNotes));
}

TEST_F(EditControlsTest, TypedTextPassesTheFiltersAndIsReportedAsAChange) {
  struct Case {
    const char* name;
    std::vector<int> flags;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {"plain", {}, "Net 30 days", "Net 30 days"},
      {"upper case", {kLEditViewUpperCase}, "ref ab-12", "REF AB-12"},
      {"upper wins over lower", {kLEditViewUpperCase, kLEditViewLowerCase}, "Mixed", "MIXED"},
      {"lower case", {kLEditViewLowerCase}, "Mixed Ünits", "mixed Ünits"},
      {"digits only", {kLEditViewDigitsOnly}, "12a3-4", "1234"},
      // A line feed in one line becomes a blank, also when pasted.
      {"single line", {kLEditViewSingleLine}, "one\ntwo\r\nthree", "one two three"},
      // Control characters and broken UTF-8 never get in; tabs and line feeds do.
      {"hostile bytes", {}, "a\x01\x1b[31mb\tc\xff\xc3(d\ne", "a[31mb\tc(d\ne"},
  };
  int id = 200;
  for (const Case& c : cases) {
    LCocoaEditViewImpl* edit = MakeEdit(c.flags, ++id);
    window.log.clear();
    EXPECT_TRUE(PeerOf(edit)->Type(c.typed)) << c.name;
    EXPECT_EQ(Text(id), c.expected) << c.name;
    EXPECT_EQ(PeerOf(edit)->Text(), c.expected) << c.name;
    // A filtered edit is reported like any other, so the window knows the text changed.
    EXPECT_TRUE(LIsControlTextChanged(&window, id)) << c.name;
    EXPECT_EQ(Commands(), "cmd:" + std::to_string(id)) << c.name;
  }
  // Typing a letter over a digits-only selection deletes the selection and inserts nothing.
  LCocoaEditViewImpl* digits = LFindEditView(&window, 205);
  EXPECT_TRUE(PeerOf(digits)->Replace(1, 2, "x"));
  EXPECT_EQ(Text(205), "14");
}

TEST_F(EditControlsTest, TheLengthLimitRefusesEditsAndSendsItsCommand) {
  LCocoaEditViewImpl* line = MakeEdit({kLEditViewSingleLine});
  LSetControlText(&window, kNotes, std::string(32765, 'a').c_str());
  line->SetCommandIdForKey(kLimitCmd, &kLTextLimitKey);
  window.log.clear();
  EXPECT_TRUE(PeerOf(line)->Type("b"));  // 32766 code units
  EXPECT_FALSE(PeerOf(line)->Type("c"));  // would reach 32767
  EXPECT_EQ(Commands(), "cmd:40 cmd:501");
  EXPECT_EQ(std::string(line->Text()).size(), 32766u);
  // Code units, not bytes: a character beyond the BMP counts twice.
  line->SetMaximumTextLength(32768);
  EXPECT_FALSE(PeerOf(line)->Type("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(PeerOf(line)->Type("\xC3\xA9"));

  // A multi-line view takes a long text whole and gives it back whole as a long text; reading it
  // into 260 bytes cuts it at a character boundary.
  LCocoaEditViewImpl* notes = MakeEdit({kLEditViewVScroller}, kNotes + 100);
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "Zeile \xC3\xBC" + std::to_string(i) + "\n";
  EXPECT_TRUE(PeerOf(notes)->Type(big.c_str()));
  EXPECT_EQ(notes->Text(), big);
  EXPECT_EQ(notes->LineCount(), 20000);
  LStringLongTemplate<char> whole;
  whole.AssignText("stale");
  ASSERT_TRUE(LGetControlTextLong(&window, kNotes + 100, &whole));
  EXPECT_EQ(std::string(whole.c_str()), big);
  LStringLongTemplate<char> unset;
  LSetControlTextLong(&window, kNotes + 100, unset);  // no buffer: empty
  EXPECT_EQ(notes->Text(), "");
  LSetControlTextLong(&window, kNotes + 100, whole);
  EXPECT_EQ(notes->Text(), big);
  EXPECT_FALSE(LGetControlTextLong(&window, 999, &whole));
  EXPECT_STREQ(whole.c_str(), "");
  char small[260];
  LGetControlText(&window, kNotes + 100, small, sizeof small);
  size_t n = strlen(small);
  EXPECT_LE(n, 259u);
  EXPECT_EQ(std::string(small), big.substr(0, n));
  EXPECT_NE(static_cast<unsigned char>(small[n - 1]), 0xC3);
}

TEST_F(EditControlsTest, UndoTakesBackARunOfTypingAtATimeWithTheViewsOwnStack) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LSetControlText(&window, kNotes, "Net ");
  LFocusControl(&window, kNotes);
  for (const char* c : {"3", "0", " ", "d", "a", "y", "s"}) PeerOf(edit)->Type(c);  // one run
  PeerOf(edit)->Replace(0, 3, "Due");                                                 // another
  PeerOf(edit)->Replace(10, 1, "");  // deleting backwards from the end: a third
  PeerOf(edit)->Replace(9, 1, "");
  EXPECT_EQ(Text(), "Due 30 da");
  window.log.clear();
  // Ctrl+Z and Ctrl+Shift+Z reach the view through the window's keys.
  LHeadlessDriver::PressKey(window.m_platformWindow, 'z', kKeyModCtrl);
  EXPECT_EQ(Text(), "Due 30 days");
  EXPECT_EQ(PeerOf(edit)->Text(), "Due 30 days");
  EXPECT_EQ(Commands(), "cmd:40");
  LHeadlessDriver::PressKey(window.m_platformWindow, 'z', kKeyModCtrl);
  EXPECT_EQ(Text(), "Net 30 days");
  LHeadlessDriver::PressKey(window.m_platformWindow, 'z', kKeyModCtrl);
  EXPECT_EQ(Text(), "Net ");
  EXPECT_FALSE(edit->CanUndo());
  LHeadlessDriver::PressKey(window.m_platformWindow, 'z', kKeyModCtrl | kKeyModShift);
  EXPECT_EQ(Text(), "Net 30 days");
  // A new edit drops what could be redone; text set by code starts afresh.
  PeerOf(edit)->Type("!");
  EXPECT_FALSE(edit->CanRedo());
  LSetControlText(&window, kNotes, "Fresh");
  EXPECT_FALSE(edit->CanUndo());
}

TEST_F(EditControlsTest, ADisabledViewRefusesEditsAndIgnoresTheMouse) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LEnableControl(&window, kNotes, false);
  EXPECT_FALSE(edit->IsEnabled());
  EXPECT_FALSE(PeerOf(edit)->Type("x"));
  // A text the screen shows anyway is put back.
  edit->PeerTextEdited("sneaked in");
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(PeerOf(edit)->Text(), "");
  LSetClickCommand(&window, kNotes, 601);
  LMouseEventData press;
  press.kind = kLMouseDown;
  edit->PeerMouse(press);
  Backend()->AdvanceMs(1000);
  EXPECT_EQ(Commands(), "");
}

TEST_F(EditControlsTest, ClicksAndFocusSendTheirCommands) {
  LCocoaEditViewImpl* edit = MakeEdit({});
  LSetClickCommand(&window, kNotes, 601);
  LFindCommandTarget(&window, kNotes)->SetCommandIdForKey(602, &kLDoubleClickKey);
  LSetContextMenuCommand(&window, kNotes, 603);
  LSetFocusCommand(&window, kNotes, 604);
  LSetFocusLostCommand(&window, kNotes, 605);
  LMouseEventData press;
  press.kind = kLMouseDown;
  // A single click is reported once the double-click time passed, and focuses the view.
  edit->PeerMouse(press);
  EXPECT_EQ(Commands(), "");
  Backend()->AdvanceMs(LCocoaEditViewImpl::kDoubleClickMs);
  EXPECT_EQ(Commands(), "cmd:604 cmd:601");
  // A double click sends only its own command.
  edit->PeerMouse(press);
  press.clickCount = 2;
  edit->PeerMouse(press);
  Backend()->AdvanceMs(1000);
  EXPECT_EQ(Commands(), "cmd:602");
  press.clickCount = 1;
  press.button = 1;
  edit->PeerMouse(press);
  EXPECT_EQ(Commands(), "cmd:603");
  // The focus moves on: editing ended.
  LFocusControl(&window, kInput);
  EXPECT_EQ(Commands(), "cmd:605");
}

// ---- Hyperlinks ----

std::vector<std::string> g_opened;
bool RecordOpen(const char* url) {
  g_opened.push_back(url);
  return true;
}

TEST_F(EditControlsTest, ALinkSendsItsIdWithoutAnAddressAndOpensItsAddressOtherwise) {
  LCocoaHyperLinkImpl* link = LCreateHyperlink(&window, kEditControlsLink, "Visit our site", "", {20, 150, 200, 20});
  ASSERT_NE(link, nullptr);
  LURLOpener installed = LGetURLOpener();
  EXPECT_NE(installed, nullptr);  // the window layer's checked opener
  LSetURLOpener(RecordOpen);
  g_opened.clear();
  EXPECT_TRUE(LHeadlessDriver::ClickControl(&window, kEditControlsLink));
  EXPECT_EQ(Commands(), "cmd:42");  // at once, not posted
  LHyperLinkSetURL(&window, kEditControlsLink, "https://example.com/help?topic=invoices");
  EXPECT_TRUE(PeerOf(link)->Click());
  EXPECT_EQ(Commands(), "");
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "https://example.com/help?topic=invoices");
  LHyperLinkClearURL(&window, kEditControlsLink);
  EXPECT_FALSE(link->HasURL());
  PeerOf(link)->Click();
  EXPECT_EQ(Commands(), "cmd:42");

  // A disabled link ignores the click; enabling again brings back the blue, whatever was set.
  const double red[3] = {1, 0, 0};
  link->SetColor(red);
  link->SetLinkEnabled(false);
  PeerOf(link)->Click();
  EXPECT_EQ(Commands(), "");
  link->SetLinkEnabled(true);
  EXPECT_EQ(PeerOf(link)->LinkColor()[0], 0);
  EXPECT_EQ(PeerOf(link)->LinkColor()[2], 238 / 255.0);
  // The underline: off takes effect at the next text; UpdateTextNormal drops it at once.
  EXPECT_TRUE(PeerOf(link)->Underline());
  link->SetUnderLine(false);
  EXPECT_TRUE(PeerOf(link)->Underline());
  LSetControlText(&window, kEditControlsLink, "Visit us");
  EXPECT_FALSE(PeerOf(link)->Underline());
  EXPECT_EQ(PeerOf(link)->Text(), "Visit us");
  link->SetUnderLine(true);
  link->UpdateText();
  link->UpdateTextNormal();
  EXPECT_FALSE(PeerOf(link)->Underline());

  // Other classes and unknown IDs take no URL.
  LHyperLinkSetURL(&window, kButton, "https://example.com");
  LHyperLinkSetURL(&window, 999, "https://example.com");
  EXPECT_EQ(LFindHyperlink(&window, kButton), nullptr);
  LSetURLOpener(installed);
}

TEST_F(EditControlsTest, LinkCreatorsPlaceAndAlignTheirLinks) {
  struct Case {
    int alignment, peerAlignment;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}};
  int id = 300;
  for (const Case& c : cases) {
    LCocoaHyperLinkImpl* link = LCreateHyperlinkAligned(&window, ++id, "Terms", "", c.alignment, {10, 10, 100, 20});
    EXPECT_EQ(PeerOf(link)->Alignment(), c.peerAlignment) << c.alignment;
  }
  LCocoaHyperLinkImpl* line = LCreateHyperlinkLine(&window, 310, "Terms", "", 2, 10, 40, 120);
  const double lineHeight = static_cast<int>(1.23 * window.m_charHeightPoints + 0.5);
  EXPECT_EQ(line->Frame().height, lineHeight);
  EXPECT_EQ(line->Frame().width, 120);
  LCocoaHyperLinkImpl* layout = LCreateLayoutHyperlink(&window, 311, "Later");
  EXPECT_EQ(layout->Frame().y, -300);
  EXPECT_EQ(layout->Frame().height, lineHeight);
  EXPECT_EQ(LFindHyperlink(&window, 311), layout);
}

TEST_F(EditControlsTest, ALinkOpensItsAddressThroughTheDesktopOpenerWithoutAShell) {
  LTestUrlOpener opener("link-opener");
  const char* hostile = "https://example.com/?q=$(touch pwned);`id`";
  LCreateHyperlink(&window, kEditControlsLink, "Hostile", hostile, {20, 150, 200, 20});
  LCreateHyperlink(&window, kEditControlsLink + 1, "Script", "javascript:alert(1)", {20, 180, 200, 20});
  EXPECT_TRUE(LHeadlessDriver::ClickControl(&window, kEditControlsLink + 1));  // refused by the opener's checks
  EXPECT_TRUE(LHeadlessDriver::ClickControl(&window, kEditControlsLink));
  EXPECT_EQ(opener.Recorded(), std::string("1\n") + hostile + "\n");
  struct stat st;
  EXPECT_NE(stat((opener.Folder() + "/pwned").c_str(), &st), 0);
  EXPECT_EQ(Commands(), "");
}

}  // namespace
