// The "Customer Statements" dialog as a real GTK window under Xvfb: every control shown where the
// model put it (check boxes and radios at the theme's least height), the customer rows checked, a screenshot kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/desktop/customer_statements_dialog.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/list_view.h"

namespace {

class GtkCustomerStatementsTest : public GtkTest {};

TEST_F(GtkCustomerStatementsTest, TheDialogShowsItsControlsWhereTheModelPutThem) {
  const std::string folder = std::string(LGetSharedFolderCached()) + "/MultiBus/gtk-statements";
  LTestRemoveTree(folder);
  (void)mkdir((std::string(LGetSharedFolderCached()) + "/MultiBus").c_str(), 0700);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LProfile profile;
  ASSERT_TRUE(profile.Open(folder.c_str()));
  for (const char* name : {"Harbour Cafe", "Ann Baker", "Cole Dent"}) {
    LDataRecord customer;
    customer.Get(profile.m_customers->Folder(), name);
    customer.SetString("Address", "1 Quay Street");
    ASSERT_TRUE(customer.Commit());
  }
  LCustomerStatementsChoice choice;
  LCustomerStatementsDialog dialog(profile, choice);
  LRunLater(nullptr, [&] {
    LCocoaWindow* w = dialog.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return w->IsKeyWindow() && w->Peer()->ShownFrame().width > 0; }));
    for (int id : {102, 103, 104, 105, 108, 109, 110, 112, 113, 116, 118, 120, 121, 122, 123, 124}) {
      LCocoaView* v = LFindControl(dialog.m_view, id);
      ASSERT_NE(v, nullptr) << id;
      // Adwaita gives check boxes and radio buttons at least 22 points of height; the model asks 21.
      EXPECT_TRUE(WaitFor([&] {
        LPointRect shown = v->Peer()->ShownFrame();
        if (shown.height == 22 && v->Frame().height == 21) shown.height = 21;
        return LShownAsModel(shown, v->Frame());
      }))
          << id << ": " << v->Peer()->ShownFrame().x << "," << v->Peer()->ShownFrame().y << " "
          << v->Peer()->ShownFrame().width << "x" << v->Peer()->ShownFrame().height << " model " << v->Frame().x
          << "," << v->Frame().y << " " << v->Frame().width << "x" << v->Frame().height;
    }
    EXPECT_EQ(LListViewGetRowCount(&dialog, kCsCustomerList), 3);
    EXPECT_TRUE(LListViewIsRowChecked(&dialog, kCsCustomerList, 2));
    ScreenshotOf(XidOf(w), "gtk-customer-statements");
    dialog.EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(dialog.DoModal(nullptr, LCustomerStatementsDialog::Template()));
  EXPECT_TRUE(choice.customers.empty());
  LTestRemoveTree(folder);
}

}  // namespace
