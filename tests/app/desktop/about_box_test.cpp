// The About dialog headless: its tabs (the empty credits gone), the distributor from the shared
// settings file, the address rules (a scheme added, other schemes refused and the link disabled),
// and the licence tab growing the window and "About" shrinking it again.
#include <gtest/gtest.h>

#include <string>

#include "app/desktop/about_box.h"
#include "app/desktop/help_links.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "platform/views/controls.h"
#include "platform/views/hyperlink.h"
#include "platform/views/window.h"
#include "tests/support/headless_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/tool_window.h"

namespace {

// Each test starts with a known distributor name and address and with no product page setting, so
// an address found later can come only from what the test itself has set.
class AboutBoxTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOneScreen();
    ASSERT_TRUE(LSetSharedSetting("Distributor", "Name", "Harbour Books Ltd"));
    ASSERT_TRUE(LSetSharedSetting("Distributor", "URL", "www.harbour.example/quillmere"));
    (void)LDeleteSettingAndShadow(kLWebLinksSection, kLProductPageSetting);
  }
};

// Gives the dialog now running modally, or null when there is none. It is of use only inside a
// scripted modal step, since the box exists just while LRunAboutBox is running.
LWindow* AboutBoxModal() {
  LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
  return modal ? LWindowOfView(modal->ContentView()) : nullptr;
}

TEST_F(AboutBoxTest, DistributorAddressesOpenOnlyAsHttpOrHttps) {
  LLongString out;
  for (auto [url, expected] : {std::pair{"www.harbour.example/q", "http://www.harbour.example/q"},
                               {"https://harbour.example", "https://harbour.example"},
                               {"HTTP://harbour.example", "HTTP://harbour.example"},
                               {"harbour.example:8080/q", "http://harbour.example:8080/q"},
                               {"javascript:alert(1)", ""},
                               {"file:///etc/passwd", ""},
                               {"mailto:a@b.example", ""},
                               {"http://a b", ""}}) {
    ASSERT_TRUE(LSetSharedSetting("Distributor", "URL", url));
    LGetDistributorAddress(out);
    EXPECT_EQ(std::string(out.c_str()), expected) << url;
  }
  // Without its own address the product page serves, when it is a web address.
  ASSERT_TRUE(LSetSharedSetting("Distributor", "URL", ""));
  LGetDistributorAddress(out);
  EXPECT_TRUE(out.IsEmpty());
  ASSERT_TRUE(LSetCurrentUserSetting(kLWebLinksSection, kLProductPageSetting, "https://www.example.org/accounting/"));
  LGetDistributorAddress(out);
  // The slash at the end of the setting is dropped.
  EXPECT_EQ(std::string(out.c_str()), "https://www.example.org/accounting");

  LShortString name;
  // The control character and the line break each become one blank, which keeps the name on a
  // single line.
  ASSERT_TRUE(LSetSharedSetting("Distributor", "Name", "Bad\x01Name\nLine"));
  LGetDistributorName(name);
  EXPECT_EQ(std::string(name.c_str()), "Bad Name Line");
}

TEST_F(AboutBoxTest, TheAboutAndLicenceTabsSwitchBetweenTheSmallAndTheLargeLayout) {
  // The sizes are kept outside the step because the box has ended by the time they are compared.
  int aboutWidth = 0, aboutHeight = 0, textWidth = 0, textHeight = 0, backWidth = 0, backHeight = 0;
  float cw = 0, ch = 0;
  // The step has to be queued before LRunAboutBox, which returns only once the box is closed.
  Backend()->ScriptModalStep([&] {
    auto* box = static_cast<LAboutBox*>(AboutBoxModal());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_platformWindow->Title(), "About Quillmere");
    ASSERT_EQ(LTabViewGetCount(box, kLAboutTabs), 2);
    char label[260];
    EXPECT_STREQ(LTabViewGetTabLabel(box, kLAboutTabs, 0, label), "About");
    EXPECT_STREQ(LTabViewGetTabLabel(box, kLAboutTabs, 1, label), "License Terms");
    char text[260];
    EXPECT_STREQ(LGetStaticText(box, kLAboutProductName, text), "Quillmere");
    EXPECT_STREQ(LGetStaticText(box, kLAboutVersion, text), "Version 13.00");
    EXPECT_STREQ(LGetStaticText(box, kLAboutDistributor, text), "Distributed by Harbour Books Ltd");
    auto* link = LFindHyperlink(box, kLAboutWebLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->URL(), "http://www.harbour.example/quillmere");
    EXPECT_TRUE(box->AboutShowing());
    box->GetClientSize(&aboutWidth, &aboutHeight);
    cw = box->m_charWidthPixels;
    ch = box->m_charHeightPixels;

    LTabViewSelectTab(box, kLAboutTabs, 1);
    // The test delivers the tab control's command itself after selecting the tab; the layout is
    // checked only after both.
    box->OnCommand(kLAboutTabs, 0);
    EXPECT_FALSE(box->AboutShowing());
    box->GetClientSize(&textWidth, &textHeight);
    EXPECT_TRUE(LIsViewShown(LFindControl(box->m_view, kLAboutText)));
    EXPECT_FALSE(LIsViewShown(LFindControl(box->m_view, kLAboutIcon)));
    EXPECT_NE(std::string(box->LicenceTerms().c_str()).find("END-USER LICENSE AGREEMENT"), std::string::npos);

    LTabViewSelectTab(box, kLAboutTabs, 0);
    box->OnCommand(kLAboutTabs, 0);
    box->GetClientSize(&backWidth, &backHeight);
    EXPECT_FALSE(LIsViewShown(LFindControl(box->m_view, kLAboutText)));
    // Close sits under the tabs inside the window, and pressing it ends the box.
    const LPointRect close = LFindControl(box->m_view, kLCmdCancel)->Frame();
    const LPointRect tabs = LFindControl(box->m_view, kLAboutTabs)->Frame();
    EXPECT_GE(close.y, tabs.y + tabs.height);
    // Frames are in points and the client size is in pixels, hence the backing scale factor.
    EXPECT_LE((close.y + close.height) * box->GetBackingScaleFactor(), backHeight);
    EXPECT_LE((close.x + close.width) * box->GetBackingScaleFactor(), backWidth);
    // This click ends the modal run, and the size checks after LRunAboutBox can then go ahead.
    LHeadlessDriver::ClickControl(box, kLCmdCancel);
  });
  LRunAboutBox(nullptr);
  // 42.5 x 15 and 62.5 x 35.3 character units, and the row of Close under the tabs.
  auto n = [](double v) { return static_cast<int>(v + 0.5); };
  // Shows that the step ran as far as measuring. If it had not, every size and every expected
  // value would be 0 and the comparisons below would pass.
  ASSERT_GT(cw, 0);
  // Height of the button plus a margin above and below, each rounded on its own. With ch at 16
  // that is 20 + 2 * 9 = 38, whereas rounding the sum of 38.56 once would give 39.
  const int closeRow = n(1.23 * ch) + 2 * n(0.59 * ch);
  EXPECT_EQ(aboutWidth, n(42.5 * cw));
  EXPECT_EQ(aboutHeight, n(15 * ch) + closeRow);
  EXPECT_EQ(textWidth, n(62.5 * cw));
  EXPECT_EQ(textHeight, n(35.3 * ch) + closeRow);
  // Going back must restore the first size to the pixel, so that switching tabs repeatedly does
  // not make the window drift.
  EXPECT_EQ(backWidth, aboutWidth);
  EXPECT_EQ(backHeight, aboutHeight);
}

TEST_F(AboutBoxTest, AnAddressOfAnotherSchemeLeavesTheLinkDisabled) {
  // Replaces the address from SetUp before the box opens, so that the box is built with one that
  // is refused.
  ASSERT_TRUE(LSetSharedSetting("Distributor", "URL", "javascript:alert(1)"));
  Backend()->ScriptModalStep([&] {
    LWindow* box = AboutBoxModal();
    ASSERT_NE(box, nullptr);
    auto* link = LFindHyperlink(box, kLAboutWebLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->URL(), "");
    EXPECT_FALSE(LIsControlEnabled(box, kLAboutWebLink));
    // Ends the box directly, without a click, since only the link matters here.
    box->EndDialog(kLCmdCancel);
  });
  LRunAboutBox(nullptr);
}

}  // namespace
