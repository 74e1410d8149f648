#pragma once
// The choice dialog: a heading, an optional text, one large button per choice and, unless
// forbidden, Cancel. Pressing a choice ends the dialog at once with that choice's ID.
//
// Main thread only.

#include <string>

#include "ui/window/window.h"

// One choice; an array of them ends with a row whose ID is 0 or negative.
struct LChoiceRow {
  int id;
  const char* text;
  const char* note;  // a second line under the text; may be null
};

class LChoiceDialog : public LDialogBase {
 public:
  enum { kHeadingId = 101, kTextId = 102, kFirstChoiceId = 200 };

  // The rows are not copied and must outlive the dialog. The button whose row has defaultId is
  // the default button; the first one when no row has it.
  LChoiceDialog(LCocoaView* ownerView, const char* title, const char* heading, const char* text,
                const LChoiceRow* rows, int defaultId, bool closable = false);
  ~LChoiceDialog() = default;

  // No Cancel button, and no way out but a choice.
  void DisallowCancel();
  // The chosen ID, or -1 when the dialog ended without a choice.
  int DoModal();

  void OnCreate() override;
  bool OnOK() override { return true; }
  bool CanClose() override { return m_mayCancel; }
  void OnCommand(int command, int extraDetail) override;

  int RowCount() const { return m_rowCount; }
  int DefaultButtonId() const { return m_defaultButton; }

 private:
  LCocoaView* m_ownerView;
  std::string m_title;
  std::string m_heading;
  std::string m_text;
  const LChoiceRow* m_rows;
  int m_rowCount = 0;
  int m_chosen = -1;
  int m_defaultId;
  int m_defaultButton = kFirstChoiceId;
  bool m_closable;
  bool m_mayCancel = true;
  bool m_showCancel = true;
};
