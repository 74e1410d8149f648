#pragma once
// A window of the window layer that records, in order, every operation the view layer and the
// window layer call on it, with switches for its answers.

#include <string>
#include <vector>

#include "ui/window/window.h"

class RecordingWindow : public LResizableDialog {
 public:
  // Creates the platform window (a titled, closable, resizable, miniaturisable window of
  // 400 x 300 pixels) and shows it.
  void Open(bool panel = false, uint32_t styleMask = 15) {
    m_panel = panel;
    CreateCocoaWindow(400, 300, styleMask, panel, nullptr);
    AttachKeyHandler();
    m_created = true;
    m_platformWindow->OrderFront();
  }
  // Opens it at the screen position (0, 0), 400 x 300 points, as the key window.
  void OpenAsKeyWindow() {
    Open();
    m_platformWindow->SetFrame({0, 0, 400, 300});
    m_platformWindow->MakeKeyAndOrderFront();
  }
  void Record(const std::string& what) { log.push_back(what); }
  std::string Log() const {
    std::string all;
    for (const std::string& s : log) all += (all.empty() ? "" : " ") + s;
    return all;
  }
  // The commands received since the log was last cleared, in order; the log is cleared.
  std::string TakeCommands() {
    std::string all;
    for (const std::string& s : log)
      if (s.rfind("cmd:", 0) == 0) all += (all.empty() ? "" : " ") + s;
    log.clear();
    return all;
  }

  void OnCommand(int command, int extraDetail) override {
    std::string entry = "cmd:";
    entry += std::to_string(command);
    if (extraDetail) {
      entry += '/';
      entry += std::to_string(extraDetail);
    }
    Record(entry);
    if (command == endOnCommand) {
      EndDialog(command);
      return;
    }
    LResizableDialog::OnCommand(command, extraDetail);
  }
  void UpdateCommandStates() override { Record("update"); }
  bool CanClose() override {
    Record("canclose");
    return canClose;
  }
  bool OnOK() override {
    Record("ok");
    return okResult;
  }
  void OnClose() override {
    Record("close");
    LResizableDialog::OnClose();
  }
  void OnHelp() override { Record("help"); }
  void OnInitialUpdate() override { Record("ready"); }
  void OnDestroy() override { Record("destroy"); }
  void OnActivate() override { Record("activate"); }
  void OnDeactivate() override { Record("deactivate"); }
  void OnMinimize() override { Record("minimize"); }
  void OnRestore() override { Record("restore"); }
  void HideBubbleTip() override { Record("tip-hidden"); }

  std::vector<std::string> log;
  bool canClose = true;
  bool okResult = true;
  int endOnCommand = -100;
};
