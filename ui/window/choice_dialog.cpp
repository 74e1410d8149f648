#include "ui/window/choice_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/views/controls.h"
#include "ui/controls/button_row.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
constexpr int kMaxContentWidth = 100000;
}  // namespace

LChoiceDialog::LChoiceDialog(LCocoaView* ownerView, const char* title, const char* heading,
                             const char* text, const LChoiceRow* rows, int defaultId, bool closable)
    : m_ownerView(ownerView),
      m_title(title ? title : ""),
      m_heading(heading ? heading : ""),
      m_text(text ? text : ""),
      m_rows(rows),
      m_defaultId(defaultId),
      m_closable(closable) {
  while (m_rows && m_rows[m_rowCount].id > 0) ++m_rowCount;
}

void LChoiceDialog::DisallowCancel() {
  m_mayCancel = false;
  m_showCancel = false;
}

int LChoiceDialog::DoModal() {
  if (!m_mayCancel) m_showCancel = false;
  m_chosen = -1;
  CreateCocoaWindow(200, 200, m_closable ? kLStyleTitled | kLStyleClosable : kLStyleTitled, m_panel,
                    nullptr);
  bool ok = RunModal(LWindowOfView(m_ownerView), kLPlaceCentred);
  return ok ? m_chosen : -1;
}

void LChoiceDialog::OnCreate() {
  double cw = m_charWidthPixels, ch = m_charHeightPixels;
  double s = GetBackingScaleFactor();
  int margin = LRoundHalfUp(2 * cw);
  int gap = LRoundHalfUp(0.59 * ch);
  if (m_platformWindow) m_platformWindow->SetTitle(m_title.c_str());

  LCreateLayoutStaticText(this, kHeadingId, m_heading.c_str());
  // Each choice is a large push button: its text and, on a second line, its note.
  std::vector<int> widths, heights;
  int contentWidth = LRoundHalfUp(50 * cw) + 2 * margin;
  m_defaultButton = kFirstChoiceId;
  for (int i = 0; i < m_rowCount; ++i) {
    const LChoiceRow& row = m_rows[i];
    std::string caption = row.text ? row.text : "";
    int lines = 1;
    int textWidth = LMeasureLabelText(this, caption.c_str());
    if (row.note && *row.note) {
      caption += "\n";
      caption += row.note;
      textWidth = std::max(textWidth, LMeasureLabelText(this, row.note));
      lines = 2;
    }
    LCreateLayoutButton(this, kFirstChoiceId + i, caption.c_str());
    int w = textWidth + static_cast<int>(48 * s);
    int h = lines * LRoundHalfUp(1.23 * ch) + LRoundHalfUp(0.94 * ch);
    widths.push_back(w);
    heights.push_back(h);
    contentWidth = std::max(contentWidth, w);
    if (row.id == m_defaultId) m_defaultButton = kFirstChoiceId + i;
  }
  if (m_showCancel) {
    LCreateLayoutSeparator(this, kLSeparatorId);
    LCreateLayoutButton(this, kLCmdCancel, "Cancel");
    contentWidth = std::max(contentWidth, LGetCancelButtonWidth(this) + LRoundHalfUp(1.25 * cw));
  }
  contentWidth = std::min(contentWidth, kMaxContentWidth);

  int y = LRoundHalfUp(0.94 * ch);
  int headingHeight = LMeasureTextHeight(this, m_heading.c_str(), contentWidth);
  LSetControlRect(this, kHeadingId, {margin, y, contentWidth, headingHeight});
  y += headingHeight + 2 * gap;
  if (!m_text.empty()) {
    LCreateLayoutStaticText(this, kTextId, m_text.c_str());
    int textHeight = LMeasureTextHeight(this, m_text.c_str(), contentWidth);
    LSetControlRect(this, kTextId, {margin, y, contentWidth, textHeight});
    y += textHeight + gap;
  }
  for (int i = 0; i < m_rowCount; ++i) {
    LSetControlRect(this, kFirstChoiceId + i, {margin, y, contentWidth, heights[i]});
    y += heights[i] + (i + 1 < m_rowCount ? gap : 0);
  }
  if (m_showCancel) y += gap + 1 + LRoundHalfUp(1.23 * ch);

  int clientWidth = contentWidth + 2 * margin + 2 * LRoundHalfUp(1.25 * cw);
  int clientHeight = y + LRoundHalfUp(0.94 * ch) + GetBottomMargin();
  if (m_platformWindow) {
    LPointRect f = m_platformWindow->Frame();
    m_platformWindow->SetFrame({f.x, f.y, clientWidth / s, clientHeight / s});
  }
  CenterOnScreen();
  LPlaceBottomButtonRow(this, 0, 0, clientWidth, clientHeight);
  LSetDefaultButton(this, m_defaultButton);
}

void LChoiceDialog::OnCommand(int command, int extraDetail) {
  int index = command - kFirstChoiceId;
  if (index >= 0 && index < m_rowCount) {
    m_chosen = m_rows[index].id;
    EndDialog(kLCmdOK);
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}
