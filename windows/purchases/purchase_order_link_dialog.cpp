// The purchase order link dialog: the working copies, the order pull-down, the grid and its
// storing, Finish and Cancel.
#include "windows/purchases/purchase_order_link_dialog.h"

#include <algorithm>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_order_links.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/views.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"

// Lets the user correct the lines of several purchase orders, one at a time, in working copies
// that reach the real orders only on Finish. The constructor makes the copies and OnCreate builds
// the controls and shows the first; after that OnCommand sends a picked order to ShowCopy and a
// grid change to StoreOrderLines. m_numbers and m_copyKeys run in parallel, so a pull-down
// position indexes both, and m_shown is the position in the grid, or -1 for none. OnOK and
// CanClose both empty m_copyKeys, so the final discard in RunPurchaseOrderLinkDialog finds keys
// only if neither ran.
POrderLinkDialog::POrderLinkDialog(LProfile& profile, const char* supplier, const std::vector<std::string>& numbers)
    : m_profile(profile), m_supplier(supplier ? supplier : ""), m_numbers(numbers) {
  SetHelpTopic("porderlink");
  if (!MakePurchaseOrderWorkingCopies(m_profile, m_numbers, m_copyKeys)) m_copyKeys.clear();
}

POrderLinkDialog::~POrderLinkDialog() = default;

bool POrderLinkDialog::Run(LWindow* owner) {
  return DoModal(owner ? owner->m_view : nullptr, "POrderLinkDialog", 134, 30, 116, 26);
}

void POrderLinkDialog::OnCreate() {
  if (m_platformWindow) m_platformWindow->SetTitle("Link Purchase Orders");
  const LPixelRect none;
  LCreateStaticText(this, kNumberLabel, "Order Number:", none);
  LCreatePullDown(this, kNumber, none);
  for (const std::string& number : m_numbers) LPullDownAddItem(this, kNumber, number.c_str());
  LPullDownSetChangeCommand(this, kNumber, kCmdOrderChosen);
  LDataRecord options;
  (void)LReadMiscRecord(m_profile, kMiscOptions, options);
  const bool hideDiscount = LGetMiscInt(options, kMiscOptions, "DontShowDiscountColumn", 1, 0, 1) != 0;
  m_editor = std::make_unique<LItemLinesEditor>(&m_profile, "purchase order", hideDiscount, false, kCmdLinesChanged,
                                                true);
  m_editor->CreateAt(this, 400, 200);
  LCreatePushButton(this, kLCmdOK, "Finish", 0, 0, 96, 21);
  LSetDefaultButton(this, kLCmdOK);
  LCreatePushButton(this, kLCmdCancel, "Cancel", 0, 0, 96, 21);
  LCreateHelpButton(this, 0, 0);
  if (!m_numbers.empty()) {
    // The first copy is loaded by a direct call, so the grid is filled without depending on a
    // change command from the pull-down.
    LPullDownSelect(this, kNumber, 0);
    ShowCopy(0);
  }
  AttachKeyHandler();
}

void POrderLinkDialog::OnDestroy() {
  if (m_editor) m_editor->Destroy();
  LResizableDialog::OnDestroy();
}

bool POrderLinkDialog::OnShortcutKey(uint32_t keyValue) {
  // The grid gets the key first; the dialog's own shortcuts see only what it did not use.
  if (m_editor && HandleItemLinesShortcut(*m_editor, keyValue)) return true;
  return LResizableDialog::OnShortcutKey(keyValue);
}

void POrderLinkDialog::ShowCopy(int index) {
  if (!m_editor || index < 0 || index >= static_cast<int>(m_copyKeys.size()) || !m_profile.m_draftPOrders) return;
  // With -1 here, a change command sent while the grid is emptied and refilled makes
  // StoreOrderLines return at once, instead of writing a half-filled grid into a copy.
  m_shown = -1;
  m_editor->DeleteAllLines();
  LPurchaseOrderRecord copy;
  if (copy.Load(m_profile.m_draftPOrders->Folder(), m_copyKeys[index].c_str())) LoadItemLines(*m_editor, copy);
  m_shown = index;
  m_editor->UpdateCommandStates();
}

void POrderLinkDialog::StoreOrderLines() {
  if (!m_editor || m_shown < 0 || m_shown >= static_cast<int>(m_copyKeys.size()) || !m_profile.m_draftPOrders) return;
  // The copy is loaded again rather than built from the grid, so fields that the grid does not
  // hold survive the commit.
  LPurchaseOrderRecord copy;
  if (!copy.Load(m_profile.m_draftPOrders->Folder(), m_copyKeys[m_shown].c_str())) return;
  LDataRecord tax;
  (void)LReadMiscRecord(m_profile, kMiscTax, tax);
  const int rate = copy.GetInt("TaxRate", 0) == 0 ? static_cast<int>(tax.GetInt("DefaultRate", 0)) : 0;
  // Lines that do not read yet are stored once they do.
  if (!StoreItemLines(*m_editor, copy, rate)) return;
  (void)copy.Commit();
}

void POrderLinkDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdLinesChanged: StoreOrderLines(); return;
    case kCmdOrderChosen: ShowCopy(LPullDownGetSelection(this, kNumber)); return;
    default: LResizableDialog::OnCommand(command, extraDetail);
  }
}

bool POrderLinkDialog::OnOK() {
  // Brings the shown copy up to date before the copies are applied; the other copies were stored
  // as their lines changed.
  StoreOrderLines();
  const LOperationOutcome outcome = ApplyPurchaseOrderWorkingCopies(m_profile, m_numbers, m_copyKeys);
  if (!outcome.IsSaved()) {
    LShowErrorMessage(this, outcome.message.c_str());
    DiscardPurchaseOrderWorkingCopies(m_profile, m_copyKeys);
  }
  m_copyKeys.clear();
  return true;
}

bool POrderLinkDialog::CanClose() {
  DiscardPurchaseOrderWorkingCopies(m_profile, m_copyKeys);
  m_copyKeys.clear();
  return true;
}

void POrderLinkDialog::OnResize(int width, int height) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (w <= 0) {
    w = width;
    h = height;
  }
  // A resize can come before OnCreate has made the controls, and then there is nothing to place.
  if (!m_view || !LFindControl(m_view, kNumber)) return;
  const double s = GetBackingScaleFactor();
  // Turns points into pixels, rounded to the nearest: 22 points at scale 1.25 give 27.5, so 28.
  auto px = [s](double points) { return static_cast<int>(points * s + 0.5); };
  const int m = px(14), field = px(22), gap = px(8), button = px(24);
  const int label = LMeasureLabelText(this, LStaticText(this, kNumberLabel).c_str()) + px(8);
  LSetControlRect(this, kNumberLabel, {m, m + px(3), label, field});
  LSetControlRect(this, kNumber, {m + label, m, std::max(px(120), w / 4), field});
  const int buttonsTop = h - m - button;
  LSetControlRect(this, kLCmdHelp, {w - m - button, buttonsTop, button, button});
  // The buttons are placed from the right edge inwards. At scale 1 and width 1000, Help starts at
  // 962, Cancel at 858 and Finish at 754.
  const int cancelX = w - m - button - gap - px(96);
  LSetControlRect(this, kLCmdCancel, {cancelX, buttonsTop, px(96), button});
  LSetControlRect(this, kLCmdOK, {cancelX - gap - px(96), buttonsTop, px(96), button});
  const int linesTop = m + field + gap;
  // The grid takes the height left between the pull-down and the buttons, but at least 60 points.
  // At scale 1, a height of 400 gives 362 - 8 - 44 = 310, while 120 would give 30 and is raised to
  // 60.
  if (m_editor) m_editor->SetRect(m, linesTop, w - 2 * m, std::max(px(60), buttonsTop - gap - linesTop));
}

void RunPurchaseOrderLinkDialog(LWindow* owner, LProfile& profile, const char* supplier,
                                const std::vector<std::string>& numbers) {
  POrderLinkDialog dialog(profile, supplier, numbers);
  (void)dialog.Run(owner);
  // A dialog that never ran leaves no copies behind either.
  DiscardPurchaseOrderWorkingCopies(profile, dialog.CopyKeys());
}
