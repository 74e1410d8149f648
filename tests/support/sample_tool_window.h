#pragma once
// A list window as every list window of the program is built: info bar, status bar with the
// product line, an image part and a link part, the tool bar (plain, split and whole drop-down
// items, a separator, a hidden Select item) and a body control filling the client area. It
// records the commands it receives and runs a scripted step once it is open.

#include <functional>
#include <string>
#include <vector>

#include "ui/controls/controls.h"
#include "ui/window/tool_window.h"

class SampleToolWindow : public LToolbarWindow {
 public:
  enum {
    kSelect = 1005,
    kNew = 1001,
    kDelete = 1002,
    kPrint = 1011,
    kPrintMenu = 1111,
    kSave = 1014,
    kSaveMenu = 1114,
    kBody = 500,
    kLinkCommand = 1200,
    kRetry = 1300,
    kDetails = 1301,
    kDismiss = 1302,
  };

  static const LToolBarItemRow* Rows(int* count) {
    static const LToolBarItemRow rows[] = {
        {0, kSelect, 0, "Select", "Select", "Select the credit note"},
        {0, kNew, 0, "New", "New", "Add a new credit note"},
        {0, kDelete, 0, "Delete", "Delete", "Delete the credit note"},
        {6, 0, 0, "", "", ""},
        {3, kPrint, 0, "Print", "Print", "Print the credit note"},
        {16, kSave, 0, "Save", "Save", "Save credit note as a PDF file"},
    };
    *count = 6;
    return rows;
  }
  static const LShortcutRow* Shortcuts(int* count) {
    static const LShortcutRow rows[] = {{0x1004E, 0, 0, kNew}};  // Ctrl+N
    *count = 1;
    return rows;
  }

  void OnCreate() override {
    m_infoBar.Create();
    m_statusBar.Create(this);
    m_statusBar.SetText("Quillmere Accounting Software", 0);
    double s = GetBackingScaleFactor();
    const int edges[] = {int(260 * s), int(420 * s), -1};
    m_statusBar.SetParts(3, edges);
    m_statusBar.SetText("12 credit notes", 1);
    m_statusBar.SetPartToolTip(1, "Credit notes in the period");
    m_statusBar.SetText("Open web access", 2);
    m_statusBar.SetPartLink(2, kLinkCommand);
    m_statusBar.SetPartToolTip(2, "Opens web access in the browser");
    if (m_platformWindow) m_platformWindow->SetTitle("Credit Notes");
    int count = 0, shortcutCount = 0;
    const LToolBarItemRow* rows = Rows(&count);
    const LShortcutRow* shortcuts = Shortcuts(&shortcutCount);
    SetShortcutTable(shortcuts, shortcutCount);
    CreateToolBar(rows, count, shortcuts, shortcutCount);
    m_toolBar.HideItem(kSelect, true);
    m_toolBar.SetDropDownCommand(kPrint, kPrintMenu);
    m_toolBar.SetDropDownCommand(kSave, kSaveMenu);
    LCreateStaticText(this, kBody, "Credit notes of the period", {0, 0, 10, 10});
    if (onCreate) onCreate(this);
  }
  void OnSize(int x, int y, int width, int height) override {
    bodyRect = {x, y, width, height};
    LSetControlRect(this, kBody, bodyRect);
  }
  void OnCommand(int command, int extraDetail) override {
    commands.push_back(command);
    if (command == kLCmdReady && onReady) {
      auto step = onReady;
      onReady = nullptr;
      step(this);
    }
    LToolbarWindow::OnCommand(command, extraDetail);
  }
  void ShowSampleInfo() {
    m_infoBar.Show("The period holds credit notes that were never applied.", "Retry", kRetry, "Details", kDetails,
                   nullptr, -1, kDismiss);
  }
  std::string Commands() const {
    std::string all;
    for (int c : commands)
      if (c != kLCmdReady) all += (all.empty() ? "" : " ") + std::to_string(c);
    return all;
  }

  std::vector<int> commands;
  LPixelRect bodyRect;
  std::function<void(SampleToolWindow*)> onCreate;
  std::function<void(SampleToolWindow*)> onReady;
};
