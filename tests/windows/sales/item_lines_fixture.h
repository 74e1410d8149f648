#pragma once
// Test support for the item-lines editor: a fresh business (two tax rates, "Sales Tax" 8.25 % the
// default and "Reduced" 5 %; the items WIDGET and GADGET) in the test HOME's MultiBus folder, the
// headless backend with an open window, and an editor created in that window.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/window.h"
#include "tests/support/headless_window_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"

class ItemLinesTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    const std::string shared = LGetSharedFolderCached();
    ASSERT_FALSE(shared.empty());
    mkdir((shared + "/MultiBus").c_str(), 0700);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("Sales_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    m_folder = shared + "/MultiBus/" + name;
    LTestRemoveTree(m_folder);
    ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
    WriteMisc("Tax", m_tax);
    ASSERT_TRUE(m_profile.Open(m_folder.c_str()));
    AddItem("WIDGET", "Widget", "1000");
    AddItem("GADGET", "Gadget", "250");
    (void)LSetCurrentUserSetting("Settings", "InvoiceDeleteItemShowAgain", "1");
  }
  void TearDown() override {
    m_editor.reset();
    if (window.m_view) window.Destroy();
    for (int i = 0; i < 7; ++i) {
      std::string key = "ColumnHeader" + std::to_string(i);
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "InvoiceOption", key.c_str());
    }
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "InvoiceDeleteItemShowAgain");
    m_profile.CloseTables();
    LTestRemoveTree(m_folder);
    HeadlessWindowTest::TearDown();
  }

  // Writes a Misc record as raw record text; the business reads it on its next look.
  void WriteMisc(const std::string& record, const std::string& text) {
    mkdir((m_folder + "/Misc").c_str(), 0700);
    LTestWriteFile(m_folder + "/Misc/" + record + ".dat", text);
  }
  void SetMisc(const char* name, const char* field, const char* value) {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord record;
    record.Get(misc.c_str(), name);
    record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
  std::string Misc(const char* name, const char* field) {
    LDataRecord record;
    (void)LReadMiscRecord(*m_profile.m_dataStore, name, record);
    LShortString value;
    record.GetString(field, "<absent>", value);
    return value.c_str();
  }
  void AddItem(const char* code, const char* description, const char* value,
               std::vector<std::pair<const char*, const char*>> fields = {}) {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    item.SetString("Description", description);
    item.SetString("Value", value);
    for (const auto& [field, text] : fields) item.SetString(field, text);
    ASSERT_TRUE(item.Commit());
  }

  // An editor of the kind in the window, created and laid out.
  LItemLinesEditor& Editor(const char* kind = "invoice", bool hideDiscount = true, bool stockAware = true) {
    m_editor = std::make_unique<LItemLinesEditor>(&m_profile, kind, hideDiscount, stockAware, 1, false);
    m_editor->CreateAt(&window, 380, 280);
    LHeadlessDriver::Settle();
    window.log.clear();
    return *m_editor;
  }
  LHeadlessListPeer* Peer() {
    return static_cast<LHeadlessListPeer*>(LFindListView(m_editor.get(), kItemLinesList)->ListPeer());
  }
  std::string Cell(int row, int column) { return m_editor->CellText(row, column); }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < kLineColumnCount; ++c) cells.push_back(Cell(row, c));
    return cells;
  }
  // Edits a cell as the user does: the row's editing begins, the text is typed, editing ends.
  void Type(int row, int column, const char* text) {
    m_editor->SaveLineCells(row);
    m_editor->OnCellEditEnded(kItemLinesList, row, column, text);
  }
  // How many change commands reached the window since the log was cleared (the log is cleared).
  int Changes() {
    LHeadlessDriver::Settle();
    int n = 0;
    for (const std::string& s : window.log) n += s == "cmd:1";
    window.log.clear();
    return n;
  }
  std::string Tip() { return m_editor->BubbleTipText(); }
  // The dialog that runs modally now.
  static LWindow* Dialog() {
    LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
    return modal ? LWindowOfView(modal->ContentView()) : nullptr;
  }
  // Runs step while the next modal dialog is up.
  void WhileShown(std::function<void(LWindow*)> step) {
    Backend()->ScriptModalStep([step] {
      LWindow* d = Dialog();
      ASSERT_NE(d, nullptr);
      step(d);
    });
  }

  std::string m_tax =
      "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
      "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0";
  std::string m_folder;
  LProfile m_profile;
  std::unique_ptr<LItemLinesEditor> m_editor;
};
