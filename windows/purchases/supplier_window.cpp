// The supplier window's pages: the Supplier page built and filled from the supplier form's field
// table with its terms and e-mail button, the Info page's figures, opening balance edit and order
// search, and the OK that gathers both pages and calls SaveSupplierSheet.
#include "windows/purchases/supplier_window.h"

#include <cctype>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "net/mail/mail_app.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/layout/field_rows.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/message_box.h"
#include "ui/window/property_sheet.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window_services.h"
#include "windows/purchases/purchase_order_window.h"

namespace {

namespace I = LSupplierWindowIds;

// What the two pages share for one run of the sheet.
struct LSupplierSheetState {
  // Both references must outlive the sheet. Since key refers to the caller's string, OnOK hands a
  // new supplier's key back simply by assigning it.
  LProfile& profile;
  LShortString& key;            // in/out: the supplier's key
  bool exists = false;          // the sheet edits a stored supplier
  LSupplierSheetValues stored;  // as read when the sheet opened (or the defaults of a new one)
};

// Both pages are filled and gathered through the one supplier field table, so a field's text is
// converted the same way in both directions.
void FillPage(LWindow* page, const LProfile& profile, const LSupplierSheetValues& values) {
  LFillFormFields(page, profile, SupplierFormFields(), values);
}

void GatherPage(LWindow* page, const LProfile& profile, LSupplierSheetValues& values) {
  LGatherPageFields(page, profile, SupplierFormFields(), values);
}

// ---- Supplier page ----

class LSupplierPage : public LPropertyPage {
 public:
  explicit LSupplierPage(LSupplierSheetState& state) : m_state(state) {}

  // Static, because it is passed to the page template as a plain function. It creates the controls
  // and their prompts; the supplier's values come later, in OnCreate.
  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, I::kNameLabel, "Supplier name:", I::kName, "Sample Supplies Ltd.");
    LFieldTextRow(w, I::kContactLabel, "Contact person:", I::kContact, "Jane Smith");
    LFieldTextRow(w, I::kContactFirstLabel, "Contact first name:", I::kContactFirst, "Jane");
    LFieldLabel(w, I::kAddressLabel, "Address:");
    LCreateLayoutMultilineEdit(w, I::kAddress);
    LSetControlPrompt(w, I::kAddress, "Enter address");
    LFieldTextRow(w, I::kPhoneLabel, "Phone (primary):", I::kPhone, "555-0110");
    LFieldTextRow(w, I::kPhone2Label, "Phone (alternative):", I::kPhone2, "555-0111");
    LFieldTextRow(w, I::kFaxLabel, "Fax:", I::kFax, "555-0112");
    LFieldTextRow(w, I::kEmailLabel, "Email:", I::kEmail, "orders@example.com");
    LCreateLayoutButton(w, I::kSend, "Email");
    LFieldTextRow(w, I::kVrnLabel, "VAT registration number:", I::kVrn, "123456789");
    LCreateLayoutCheckBox(w, I::kTaxExempt, "Set tax exempt for this supplier");
    LFieldTextRow(w, I::kInfoLabel, "Additional info:", I::kInfo, "Business No. 12 345 678");
    LFieldLabel(w, I::kTermsLabel, "Payment terms: (if available)");
    LCreateLayoutPullDown(w, I::kTerms);
    LCreateLayoutUpDownInput(w, I::kTermsDays, LEditFlags());
    // The order here is the order on the page. -1 marks a row without a label, and an ID at the
    // end of a row places a second control beside the first: the Email button and the days field.
    LLayOutFieldRows(w, {{I::kNameLabel, I::kName},
                         {I::kContactLabel, I::kContact},
                         {I::kContactFirstLabel, I::kContactFirst},
                         {I::kAddressLabel, I::kAddress, 5.0f, 100},
                         {I::kPhoneLabel, I::kPhone},
                         {I::kPhone2Label, I::kPhone2},
                         {I::kFaxLabel, I::kFax},
                         {I::kEmailLabel, I::kEmail, 1.23f, 0, I::kSend},
                         {I::kVrnLabel, I::kVrn},
                         {-1, I::kTaxExempt},
                         {I::kInfoLabel, I::kInfo},
                         {I::kTermsLabel, I::kTerms, kLChoiceRowLines, 0, I::kTermsDays}});
  }

  // The terms items and the range of days are set before FillPage, so the stored terms have an
  // entry to select and the days a range to fall in.
  void OnCreate() override {
    SetHelpTopic("supplier");
    // The positions matter: 0 is COD and 1 is Pay in Days, which UpdateCommandStates tests for. A
    // new item placed before "Pay in Days" would shift that test.
    static const char* const kTermsItems[] = {"COD", "Pay in Days", nullptr};
    LPullDownAddItems(this, I::kTerms, kTermsItems);
    LPullDownSetChangeCommand(this, I::kTerms, I::kCmdTermsChanged);
    LUpDownSetRange(this, I::kTermsDays, 1, 365, 1);
    LSetFocusLostCommand(this, I::kTermsDays, I::kCmdDaysLeft);
    FillPage(this, m_state.profile, m_state.stored);
  }

  // The days mean something only for Pay in Days, so the field is disabled for COD and when
  // nothing is selected. Also run whenever the terms change.
  void UpdateCommandStates() override {
    LUpDownEnable(this, I::kTermsDays, LPullDownGetSelection(this, I::kTerms) == 1);
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case I::kCmdTermsChanged: UpdateCommandStates(); return;
      case I::kCmdDaysLeft: CheckDays(); return;
      case I::kSend: SendEmail(); return;
      default: LPropertyPage::OnCommand(command, extraDetail);
    }
  }


 private:
  // Only warns when the field is left; the text is not changed and OK is not blocked here. "30"
  // and an empty field pass, while "30.5" and "-5" bring up the tip.
  void CheckDays() {
    std::string text = LControlTextTrimmed(this, I::kTermsDays);
    for (const char* c = text.c_str(); *c; ++c) {
      // The cast is needed because isdigit is undefined for negative values, which a plain char
      // can hold for letters outside ASCII.
      if (!isdigit(static_cast<unsigned char>(*c))) {
        LShowBubbleTip(this, I::kTermsDays, "You can only type a number here.", 2, "Unacceptable Character.");
        return;
      }
    }
  }

  // Uses the address now in the field, so one just typed can be tried before the supplier is
  // saved. Several addresses are accepted if they form a valid list.
  void SendEmail() {
    std::string address = LControlTextTrimmed(this, I::kEmail);
    if (!LIsValidEmailList(address.c_str())) {
      LShowBubbleTip(this, I::kEmail, "The email address is not valid.", 2, nullptr);
      return;
    }
    LBlockingWaitHandler waiter;
    if (LSendEmailWithMailApp(&waiter, address.c_str(), "<title>", "<message>", nullptr, 0, false) != 0)
      LShowErrorBox(this, "Maybe the default mail client is not properly installed.",
                        "Could not perform this operation.");
  }

  LSupplierSheetState& m_state;
};

// ---- Info page ----

class LSupplierInfoPage : public LPropertyPage, public LTimerOwner {
 public:
  explicit LSupplierInfoPage(LSupplierSheetState& state) : m_state(state) {}
  // A timer still pending from a change to the opening balance must not fire on a destroyed page.
  ~LSupplierInfoPage() override { KillAllTimers(); }

  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, I::kOpeningLabel, "Opening balance:", I::kOpening, nullptr);
    // Balance and last order are results for display, so they cannot be typed into; ShowFigures
    // fills them.
    const LEditFlags readOnly = LEditFlagsOf({kLEditReadOnly});
    LFieldLabel(w, I::kBalanceLabel, "Balance due:");
    LCreateLayoutTextInput(w, I::kBalance, readOnly);
    LFieldLabel(w, I::kLastOrderLabel, "Last order:");
    LCreateLayoutTextInput(w, I::kLastOrder, readOnly);
    LFieldLabel(w, I::kOrdersTitle, "Orders");
    LCreateLayoutButton(w, I::kSearch, "Search Orders");
    LCreateLayoutListView(w, I::kOrders, LListFlags());
    LLayOutFieldRows(w, {{I::kOpeningLabel, I::kOpening},
                         {I::kBalanceLabel, I::kBalance},
                         {I::kLastOrderLabel, I::kLastOrder},
                         {I::kOrdersTitle, I::kSearch},
                         {-1, I::kOrders, 10.0f, 100}});
  }

  void OnCreate() override {
    SetHelpTopic("supplierinfo");
    // OpenSelectedOrder reads the order number from column 1, so "Order" must stay second.
    static const LVColDynamicGlobal kColumns[] = {
        {"Date", 10, 0, false, true}, {"Order", 7, 0, false}, {"Amount", 11, 1, false}, {nullptr, 0, 0, false}};
    LListViewSetColumns(this, I::kOrders, kColumns, "SupplierOrders");
    LListViewSetEmptyText(this, I::kOrders,
                          "Click the \"Search Orders\" button to search for all orders for this supplier.");
    LListViewSetDoubleClickCommand(this, I::kOrders, I::kCmdOpenOrder);
    LSetTextChangeCommand(this, I::kOpening, I::kCmdOpeningChanged);
    LSetFocusLostCommand(this, I::kOpening, I::kCmdOpeningLeft);
    LSetFocusCommand(this, I::kOpening, I::kCmdOpeningEntered);
    // FillPage sets the fields of the form table; the balance and the last order are read
    // separately by ShowFigures.
    FillPage(this, m_state.profile, m_state.stored);
    ShowFigures();
  }

  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case I::kSearch: SearchOrders(); return;
      case I::kCmdOpenOrder: OpenSelectedOrder(); return;
      // Keeps the text as it was on entry, so that ReformatOpening can tell a real edit from a
      // mere visit to the field.
      case I::kCmdOpeningEntered: {
        m_openingOnEntry = LControlText(this, I::kOpening);
        m_editingOpening = true;
        return;
      }
      case I::kCmdOpeningLeft: ReformatOpening(); return;
      // The check waits for a timer, so it does not run in the middle of the text change itself.
      case I::kCmdOpeningChanged: SetTimer(I::kOpeningTimer, 100); return;
      default: LPropertyPage::OnCommand(command, extraDetail);
    }
  }

  // A rough check while typing: it asks for at least one digit and nothing more. "abc" brings up
  // the tip, "12abc" does not, and an empty field is accepted. Whether the text really is an
  // amount is decided when the field is left and on OK.
  void OnTimer(int timerId) override {
    if (timerId != I::kOpeningTimer) return;
    std::string text = LControlTextTrimmed(this, I::kOpening);
    bool digit = false;
    for (const char* c = text.c_str(); *c && !digit; ++c) digit = isdigit(static_cast<unsigned char>(*c)) != 0;
    if (text[0] && !digit) LShowBubbleTip(this, I::kOpening, "Wrong Opening Balance", 2, nullptr);
  }


 private:
  // Reads the supplier's record itself, as these figures are not part of the sheet's values. If
  // the record does not load, both fields stay as they were.
  void ShowFigures() {
    LDataRecord record;
    if (!m_state.profile.m_suppliers || !record.Load(m_state.profile.m_suppliers->Folder(), m_state.key.c_str()))
      return;
    LContactSummary summary;
    LReadContactSummary(record, summary);
    LShortString lastOrder;
    record.GetString("LastOrder", "", lastOrder);
    record.Reset();
    LShortString text;
    m_state.profile.FormatMoney(summary.balance, text, " ");
    LSetControlText(this, I::kBalance, text.c_str());
    LSetControlText(this, I::kLastOrder, lastOrder.c_str());
  }

  // A changed amount is written back in the business's money format; a text that does not read
  // as money stays as typed for OK to refuse.
  void ReformatOpening() {
    std::string text = LControlText(this, I::kOpening);
    // An unchanged text is not rewritten, so just passing through the field has no effect. A
    // changed one, say "1500", is parsed to an amount and shown again as FormatMoney writes it.
    if (m_editingOpening && m_openingOnEntry != text) {
      int64_t amount = 0;
      if (m_state.profile.ParseMoneyChecked(text.c_str(), &amount)) {
        LShortString shown;
        m_state.profile.FormatMoney(amount, shown);
        LSetControlText(this, I::kOpening, shown.c_str());
      }
    }
    // Cleared even when nothing was rewritten, so that the next comparison needs a new entry into
    // the field and a new starting text.
    m_editingOpening = false;
  }

  // The name as stored, not as typed on the Supplier page: the order search goes by this name, so
  // a rename counts only after OK has saved it.
  const char* Name() const { return m_state.stored.page.name.c_str(); }

  // Runs the search under a progress task and replaces the rows once it has ended, so the earlier
  // result stays in the list meanwhile.
  void SearchOrders() {
    if (!*Name()) return;
    std::vector<LSupplierOrderRow> rows;
    // The task writes into the local rows by reference, so it must be finished before this method
    // goes on. The lambda returns 2 for success and 1 otherwise.
    LCallbackProgressTask task("Searching for Orders", [&](LWaitHandler* waiter) {
      return ListSupplierOrders(waiter, m_state.profile, Name(), rows) ? 2 : 1;
    });
    task.result = 2;
    // When the task does not run through, the same search is made directly, without a wait handler
    // and so without progress.
    if (!LProgressTask::Run(&task, m_view)) (void)ListSupplierOrders(nullptr, m_state.profile, Name(), rows);
    LListViewDeleteAllRows(this, I::kOrders);
    LShortString amount;
    for (const LSupplierOrderRow& row : rows) {
      amount.Clear();
      m_state.profile.FormatMoney(row.total, amount, " ");
      LListViewAddRow(this, I::kOrders, row.date.c_str(), row.number.c_str(), amount.c_str(), nullptr);
    }
    if (LListViewGetRowCount(this, I::kOrders) == 0) LShowInfoMessage(this, "No orders found", "Search results");
  }

  // A double click on an order row opens that order; the rows are searched again after it was
  // recorded.
  void OpenSelectedOrder() {
    // A double click can come without a selected row, which gives a negative index. The order is
    // opened by the number shown in its row.
    const int row = LListViewGetSelectedRow(this, I::kOrders);
    if (row < 0) return;
    std::string number = LListViewItemText(this, I::kOrders, row, 1);
    if (!number[0]) return;
    // The preset supplier is empty because it is meant for new orders. The window returns true
    // when it ended with OK; the date or total may then differ, so the rows are searched again.
    if (OpenPurchaseOrderWindow(this, m_state.profile, number.c_str(), "")) SearchOrders();
  }

  LSupplierSheetState& m_state;
  std::string m_openingOnEntry;
  bool m_editingOpening = false;
};

// ---- The sheet ----

class LSupplierSheet : public LPropertySheet {
 public:
  // info is null for a new supplier, which has no figures or orders to show; each use of m_info
  // has to allow for that.
  LSupplierSheet(LSupplierSheetState& state, LSupplierPage& supplier, LSupplierInfoPage* info)
      : m_state(state), m_supplier(supplier), m_info(info) {}

  // Both pages as the user left them: a page never entered keeps what is stored.
  void Gather(LSupplierSheetValues& values) {
    // Starting from the stored values carries along whatever the pages do not overwrite, including
    // the form base set by RememberShown.
    values = m_state.stored;
    GatherPage(&m_supplier, m_state.profile, values);
    // Tells SaveSupplierSheet whether the Info page's values count. It is false for a new supplier
    // and for a page the user never opened.
    values.info.opened = m_info && m_info->WasEntered();
    if (values.info.opened) GatherPage(m_info, m_state.profile, values);
  }

  // What the pages show right after they were filled, as the form base of a stored supplier.
  void RememberShown() {
    // A new supplier has no stored state to compare with, so it gets no form base.
    if (!m_state.exists) return;
    // Reads the freshly filled controls back, because a value may look different after being
    // formatted for display. Comparing with what was shown keeps such a difference from passing
    // for an edit. Both pages are read, entered or not.
    LSupplierSheetValues shown = m_state.stored;
    GatherPage(&m_supplier, m_state.profile, shown);
    if (m_info) GatherPage(m_info, m_state.profile, shown);
    LRememberForm(SupplierFormFields(), m_state.key.c_str(), m_state.stored, shown, m_state.stored.formBase);
  }

  // Gathers the pages once, then calls SaveSupplierSheet until it gives a final result. A question
  // is put to the user and its answer added to answers, so the next call gets the same values plus
  // the decisions made so far.
  bool OnOK() override {
    LSupplierSheetValues values;
    Gather(values);
    LAnswers answers;
    // Four calls leave room for three questions and then the save. If the fourth call asks yet
    // another question, the loop ends and false is returned with nothing reported as saved.
    for (int round = 0; round < 4; ++round) {
      // A fresh copy for each call: the sheet's key changes only after a successful save, whatever
      // an unsuccessful call did to the copy.
      LShortString key(m_state.key.c_str());
      const LOperationOutcome outcome = SaveSupplierSheet(m_state.profile, values, answers, key);
      switch (outcome.kind) {
        case LOutcomeKind::kSaved:
          m_state.key = key;
          // ShowSupplierSheet returns this name to its caller, and the Info page searches by it,
          // so it must follow the save.
          m_state.stored.page.name = values.page.name;
          return true;
        case LOutcomeKind::kQuestion:
          answers.Set(outcome.question, AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                                          outcome.yesButton.c_str(), outcome.noButton.c_str()));
          continue;
        case LOutcomeKind::kRefused: {
          // The days are typed into the up-down's own field.
          const int control = outcome.control == I::kTermsDaysField ? I::kTermsDays : outcome.control;
          // A refusal is shown at the control it names; if no tip can be shown there, the message
          // appears in a box so that it is not lost.
          if (!ShowTipAtPageControl(control, outcome.message.c_str())) LShowErrorMessage(this, outcome.message.c_str());
          return false;
        }
        case LOutcomeKind::kCancelled: return false;
        case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
      }
    }
    return false;
  }

 private:
  LSupplierSheetState& m_state;
  LSupplierPage& m_supplier;
  LSupplierInfoPage* m_info;
};

}  // namespace

// Edits the supplier with this key, or a new one when the key is empty. On success key holds the
// saved supplier's key, and name, if given, the saved name; on cancel name is not touched.
bool ShowSupplierSheet(LWindow* owner, LProfile& profile, LShortString& key, LShortString* name) {
  LSupplierSheetState state{profile, key, false, {}};
  // The empty key is tested first, so no read is tried for a new supplier. A key whose record
  // cannot be read also leads to a new supplier.
  state.exists = !key.IsEmpty() && ReadSupplierSheetValues(profile, key.c_str(), state.stored);
  if (!state.exists) {
    // A new supplier: not tax exempt, paid in 30 days.
    key.Clear();
    // Puts the defaults back in case a read that failed had already filled part of the values.
    state.stored = LSupplierSheetValues();
  }
  // State, pages and sheet live in this function and refer to each other, so they are declared in
  // order of dependence and destroyed in reverse, the sheet first.
  LSupplierPage supplier(state);
  LSupplierInfoPage info(state);
  LSupplierSheet sheet(state, supplier, state.exists ? &info : nullptr);
  sheet.AddPage(&supplier, LFieldPageTemplate("Supplier", 382, 219, &LSupplierPage::Layout), "Supplier");
  if (state.exists) sheet.AddPage(&info, LFieldPageTemplate("Info", 382, 181, &LSupplierInfoPage::Layout), "Info");
  // Has to come after the pages were added and before DoModal: once the user can type, the
  // controls no longer show the stored values.
  sheet.RememberShown();
  if (!sheet.DoModal(owner ? owner->m_view : nullptr, "Supplier", 0)) return false;
  if (name) *name = state.stored.page.name;
  return true;
}

// The key is needed only for the call; the new supplier's key is dropped afterwards, and the
// result is ignored since there is no list here to update.
void ShowNewSupplierWindow(LWindow* owner, LProfile& profile) {
  LShortString key;
  (void)ShowSupplierSheet(owner, profile, key);
}
