#pragma once
// Pages of settings dialogs and wizards for the tests: each built from a template of a label and
// an input, recording what the dialog asks of it, with switches for its answers. The headless
// and the GTK tests use the same pages.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/settings_dialog.h"
#include "ui/window/wizard.h"

constexpr int kTestPageLabel = 201;
constexpr int kTestPageInput = 202;
constexpr int kTestPageNote = 203;

// The log every test page writes to: "<title>:<what>".
inline std::vector<std::string>& TestPageLog() {
  static std::vector<std::string> log;
  return log;
}

inline std::string TakeTestPageLog() {
  std::string all;
  for (const std::string& s : TestPageLog()) all += (all.empty() ? "" : " ") + s;
  TestPageLog().clear();
  return all;
}

// A label, an input stretching across and a note; rows tall enough for a page of settings.
inline void TestPageLayout(LWindow* w, int, int, bool) {
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  int cw = LLayoutCharWidths(w, 1), ch = LLayoutCharHeights(w, 1);
  root.BeginForWindow(w);
  LCreateLayoutStaticText(w, kTestPageLabel, "Business name:");
  LEditFlags flags;
  LCreateLayoutTextInput(w, kTestPageInput, flags);
  LCreateLayoutStaticText(w, kTestPageNote, "Shown on every document you print or send.");
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(kTestPageLabel, 14 * cw, LLayoutCharHeights(w, 1.23f)));
  root.Add(new LGUILayoutControlElement(kTestPageInput, 20 * cw, LLayoutCharHeights(w, 1.23f), 100, 0));
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, 14 * cw, ch));
  root.Add(new LGUILayoutControlElement(kTestPageNote, 20 * cw, LLayoutCharHeights(w, 1.23f), 100, 0));
  root.Finish(w);
}

inline LDialogTemplate TestPageTemplate(const char* title, int width = 300, int height = 120) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, title, width, height, &TestPageLayout, false);
  return t;
}

// Shared by the settings and wizard pages: the answers and the record.
struct TestPageAnswers {
  std::string name;
  bool ok = true;
  bool canClose = true;
  int okAsked = 0;
  void Log(const char* what) const { TestPageLog().push_back(name + ":" + what); }
};

// A page of kind Base that records entering, leaving and OK.
template <class Base>
class RecordingPage : public Base, public TestPageAnswers {
 public:
  explicit RecordingPage(const char* pageName) { name = pageName; }
  void OnPageEnter() override { Log("enter"); }
  void OnPageLeave() override { Log("leave"); }
  bool OnOK() override {
    ++okAsked;
    Log("ok");
    return ok;
  }
};

class TestSettingsPage : public RecordingPage<LSettingsPage> {
 public:
  using RecordingPage::RecordingPage;
  void OnCreate() override {
    Log("create");
    LSetControlText(this, kTestPageInput, name.c_str());
  }
  bool CanClose() override {
    Log("canclose");
    return canClose;
  }
};

class TestWizardPage : public RecordingPage<LWizardPage> {
 public:
  using RecordingPage::RecordingPage;
  void OnCreate() override { Log("create"); }
  bool IsPageEnabled() override { return enabled; }
  bool enabled = true;
};

using TestPropertyPage = RecordingPage<LPropertyPage>;

// The eighteen pages of an options sheet.
constexpr int kTestOptionPageCount = 18;
inline constexpr const char* kTestOptionPages[kTestOptionPageCount] = {
    "Business",       "Accounting",  "Regional",     "Tax",      "Inventory", "Page Layout",
    "Page Styles",    "Invoice",     "Quote",        "Sales Order", "Purchase Order", "Credit Note",
    "Packing Slip",   "Receipts",    "Cheques",      "Statements",  "Web Access",     "Other"};

// Adds the eighteen pages to the dialog, "Quote" and "Sales Order" listed under "Invoice"; the
// pages are kept in pages. The dialog starts on "Business".
inline void AddTestOptionPages(LSettingsDialog& dialog, std::vector<std::unique_ptr<TestSettingsPage>>& pages) {
  for (const char* name : kTestOptionPages) {
    pages.push_back(std::make_unique<TestSettingsPage>(name));
    dialog.AddPage(pages.back().get(), TestPageTemplate(name), name);
  }
  pages[8]->SetParentIndex(7);
  pages[9]->SetParentIndex(7);
  dialog.m_startPage = 0;
}

// A task page whose task sleeps in steps of 100 ms, reporting each step, until it has done
// `steps` or is cancelled; `lastWait` keeps the answer of its last wait.
class TestTaskPage : public LWizardTaskPage {
 public:
  explicit TestTaskPage(int stepCount) : steps(stepCount) {}
  void RunTask(LWaitHandler* wait) override {
    ++runs;
    for (done = 0; done < steps; ++done) {
      wait->SetStatusText("Copying the records", 0);
      wait->SetProgress(static_cast<double>(done) / steps);
      if (onStep) onStep(done);
      lastWait = wait->Sleep(100);
      if (lastWait == 1) return;
    }
    finished = true;
    if (advanceAtEnd) PressDefaultButton();
  }
  int steps;
  int done = 0;
  int runs = 0;
  int lastWait = -1;
  bool finished = false;
  bool advanceAtEnd = false;
  // Called before each step's wait, inside the task.
  std::function<void(int step)> onStep;
};

// The template of a task page: three status lines and a bar.
inline void TestTaskLayout(LWindow* w, int, int, bool) {
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  int ch = LLayoutCharHeights(w, 1.23f), cw = LLayoutCharWidths(w, 1);
  root.BeginForWindow(w);
  for (int id = 27602; id <= 27604; ++id) {
    LCreateLayoutStaticText(w, id, "");
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(id, 30 * cw, ch, 100, 0));
  }
  LCreateLayoutProgressBar(w, 27605);
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(27605, 30 * cw, LLayoutCharHeights(w, 0.5f), 100, 0));
  root.Finish(w);
}
