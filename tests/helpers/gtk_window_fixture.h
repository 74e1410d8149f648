#pragma once
// Test support for the desktop windows as real GTK windows under Xvfb: a business of the test's
// own in the test HOME's MultiBus folder, laid from a few record files and removed afterwards; the
// modal window once the window manager has mapped it; keys and text typed as a person types them.

#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "platform/views/associated_data.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/support/temp_folder.h"

class GtkWindowTest : public GtkTest {
 protected:
  void TearDown() override {
    if (!m_folder.empty()) {
      m_business.CloseTables();
      LTestRemoveTree(m_folder);
    }
    GtkTest::TearDown();
  }

  // Lays a fresh business named folder, each file a path inside it ("Misc/Invoice.dat") with
  // its record text, and opens it as m_business.
  void OpenBusiness(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string multi = std::string(LGetSharedFolderCached()) + "/MultiBus";
    (void)mkdir(multi.c_str(), 0700);
    m_folder = multi + "/" + folder;
    LTestRemoveTree(m_folder);
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    for (const auto& [path, text] : files) {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos) (void)mkdir((m_folder + "/" + path.substr(0, slash)).c_str(), 0700);
      LTestWriteFile(m_folder + "/" + path, text);
    }
    ASSERT_TRUE(m_business.Open(m_folder.c_str()));
  }

  // Runs step inside the modal loop of the window titled title once it is shown, however deep
  // the loop that shows it: a step that waits must run in the innermost loop, so this one asks
  // again at each turn of the loop instead of waiting where it was called.
  void WhenShown(const char* title, std::function<void(LWindow*)> step) {
    LRunLater(nullptr, [this, title, step] {
      if (LWindow* w = ModalShownNow(title))
        step(w);
      else
        WhenShown(title, step);
    });
  }

  std::string m_folder;
  LProfile m_business;
};
