// The "Details for Exporting to EDI" and "Back Up Data" dialogs as real GTK windows: every control
// shown where the dialog placed it, real typing into the identifier fields, a refused field with
// its bubble, the backup option radios switching their fields. Screenshots are kept in
// QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/views/controls.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"
#include "windows/output/backup_restore.h"
#include "windows/output/edi_export.h"

namespace {

class GtkOutputDialogsTest : public GtkTest {
 protected:
  // The window object of the modal dialog that is up, once it is shown and has the focus.
  LWindow* ShownDialog() {
    LCocoaWindow* w = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      w = LCocoaApplication::Shared().ModalWindow();
      return w && w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0;
    }));
    return w ? LWindowOfView(w->ContentView()) : nullptr;
  }
  void ExpectShownAsModel(LWindow* dialog, int first, int last) {
    for (int id = first; id <= last; ++id) {
      LCocoaView* v = LFindControl(dialog->m_view, id);
      if (!v) continue;
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); }))
          << id << ": " << v->Peer()->ShownFrame().x << "," << v->Peer()->ShownFrame().y << " "
          << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height << " model " << v->Frame().x
          << "," << v->Frame().y << " " << v->Frame().width << "x" << v->Frame().height;
    }
  }
  void TypeInto(LWindow* dialog, int id, const char* text) {
    FocusForTyping(dialog, id);
    EXPECT_EQ(Run({"xdotool", "type", "--delay", "30", text}), 0);
    Settle();
  }
};

TEST_F(GtkOutputDialogsTest, TheEdiDetailsDialogTakesRealTypingAndRefusesALongQualifier) {
  LEdiPartners partners;
  bool stepped = false;
  LRunLater(nullptr, [&] {
    LWindow* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    ExpectShownAsModel(dialog, 102, 118);
    TypeInto(dialog, 104, "ZZZ");
    TypeInto(dialog, 106, "HARBOURLANE");
    TypeInto(dialog, 110, "01");
    TypeInto(dialog, 112, "123456789");
    TypeInto(dialog, 115, "HLS");
    TypeInto(dialog, 117, "BUYER");
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-edi-details");
    // Return presses OK, which refuses the three-letter qualifier at its field.
    EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    // The bubble comes in a later turn of the queue than this step: go on in the next.
    LRunLater(nullptr, [&stepped, dialog, this] {
      EXPECT_TRUE(WaitFor([&] { return dialog->BubbleTipTarget() == 104; }));
      EXPECT_EQ(dialog->BubbleTipText(), "This code can be at most 2 characters long.");
      Settle();
      // The bubble is a window of its own above the dialog: the picture is of the screen.
      ScreenshotOf("root", "gtk-edi-details-refused");
      // The focus selects the field's text, which the typing replaces.
      TypeInto(dialog, 104, "ZZ");
      EXPECT_TRUE(WaitFor([&] {
        char text[16];
        return strcmp(LGetControlText(dialog, 104, text, sizeof text), "ZZ") == 0;
      }));
      stepped = true;
      EXPECT_EQ(Run({"xdotool", "key", "Return"}), 0);
    });
  });
  EXPECT_TRUE(RunEdiDetailsDialog(nullptr, &partners));
  EXPECT_TRUE(stepped);
  EXPECT_STREQ(partners.senderQualifier.c_str(), "ZZ");
  EXPECT_STREQ(partners.senderId.c_str(), "HARBOURLANE");
  EXPECT_STREQ(partners.receiverId.c_str(), "123456789");
  EXPECT_STREQ(partners.applicationReceiverCode.c_str(), "BUYER");
}

TEST_F(GtkOutputDialogsTest, TheBackupDialogSwitchesItsFieldsWithItsOptions) {
  bool stepped = false;
  LRunLater(nullptr, [&] {
    LWindow* dialog = ShownDialog();
    ASSERT_NE(dialog, nullptr);
    // The radio buttons are shown at GTK's least height of 22 points; the rest as placed.
    ExpectShownAsModel(dialog, 105, 106);
    ExpectShownAsModel(dialog, 110, 111);
    ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-backup-dialog");
    const LPointRect& f = LFindControl(dialog->m_view, 108)->Frame();
    const double s = dialog->GetBackingScaleFactor();
    EXPECT_EQ(Run({"xdotool", "mousemove", "--window", XidOf(dialog->m_platformWindow),
                   std::to_string(int((f.x + 8) * s)), std::to_string(int((f.y + f.height / 2) * s)), "click", "1"}),
              0);
    EXPECT_TRUE(WaitFor([&] { return LRadioButtonGetState(dialog, 108); }));
    // The click's command comes in a later turn of the queue than this step: go on in the next.
    LRunLater(nullptr, [&stepped, dialog, this] {
      EXPECT_TRUE(WaitFor([&] { return LIsControlEnabled(dialog, 110); }));
      EXPECT_FALSE(LIsControlEnabled(dialog, 105));
      ScreenshotOf(XidOf(dialog->m_platformWindow), "gtk-backup-dialog-drive");
      stepped = true;
      dialog->OnCommand(kLCmdCancel, 0);
    });
  });
  EXPECT_FALSE(LRunBackupDlg(nullptr, "/nonexistent-source"));
  EXPECT_TRUE(stepped);
}

}  // namespace
