// The customer payment and refund window: its controls, the invoice list it shows from the
// operation's preview, the shares typed for single invoices, and the OK that records through the
// payment operation.
#include "windows/sales/customer_payment_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/cash_transactions.h"
#include "business/documents/customer_balance.h"
#include "business/documents/purchase_entry.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "contacts/customers.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "output/document_print.h"
#include "ui/controls/cash_accounts.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/form_fields.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/sales/customer_choice_dialogs.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"

namespace {

namespace CustomerPaymentIds = LCustomerPaymentIds;

// Names the settings record that OnCreate reads and WriteSetting changes. It holds FirstTimeUse,
// ShowPaidInvoices and PreferredRecordAction. The last payment method is kept elsewhere, in the
// user setting "Payments"/"LastOption".
const char kMiscPayment[] = "Payment";

// The order of the entries is a contract with other code: RefreshInvoiceList passes its cell texts
// in this order, and the share prompt reads Applied as column 6. A new column must be added in all
// three places. The entry with a null title ends the table.
const LVColDynamicGlobal kCustomerPaymentPaymentColumns[] = {
    {"Edit", 7, 2, false},     {"Invoice #", 11, 0, false}, {"Date", 10, 0, false, true}, {"Date Due", 11, 0, false, true},
    {"Total", 9, 1, false},    {"Due", 9, 1, false},        {"Applied", 10, 1, true}, {nullptr, 0, 0, false}};
const LVColDynamicGlobal kCustomerPaymentRefundColumns[] = {
    {"Edit", 7, 2, false},     {"Invoice #", 10, 0, false},  {"Date", 10, 0, false, true}, {"Amt", 10, 1, false},
    {"Amt Paid", 10, 1, false}, {"Refund Amt", 10, 1, true}, {nullptr, 0, 0, false}};

// The grey of an invoice paid in full (0xBE00 of 0xFFFF per channel).
const LRGBColor kCustomerPaymentPaidRow = {0xBE00, 0xBE00, 0xBE00};

// A day of zero or less counts as no date and gives empty text, so an invoice without a due date
// shows a blank cell instead of a date at the start of the epoch.
std::string CustomerPaymentDateText(LTime day) {
  if (day <= 0) return "";
  LShortString text;
  LFormatDate(day, text);
  return text.c_str();
}

}  // namespace

// Null customer or invoices become empty strings, and the rest of the class tests these for
// emptiness to tell whether something was preset.
LCustomerPaymentDlg::LCustomerPaymentDlg(LProfile& profile, LShortString& key, const char* customer,
                                         const char* invoices, bool refund)
    : m_profile(profile), m_key(key), m_presetCustomer(customer ? customer : ""),
      m_presetInvoices(invoices ? invoices : ""), m_refund(refund) {}

// Builds the window from a template whose function creates the controls, then runs it modally. A
// refund window gets no deposit account, invoice list, unapplied amount or paid check box, so
// methods that touch those controls test m_refund first.
bool LCustomerPaymentDlg::Run(LWindow* owner) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Payment", 340, 284,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         // The lambda captures nothing, so whatever it needs from the dialog must
                         // come through the window pointer it is given. The cast holds because
                         // this template is used for no other window class.
                         auto* self = static_cast<LCustomerPaymentDlg*>(w);
                         const bool refund = self->m_refund;
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kGroup, refund ? "Customer Refund" : "Customer Payment");
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kDateLabel, "Date:");
                         LCreateLayoutDatePicker(w, CustomerPaymentIds::kDate, 0);
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kCustomerLabel, "Customer:");
                         LCreateLayoutPullDown(w, CustomerPaymentIds::kCustomer);
                         LCreateLayoutButton(w, CustomerPaymentIds::kCustomerList, "...");
                         LCreateLayoutButton(w, CustomerPaymentIds::kEditCustomer, "Edit");
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kAmountLabel, "Amount:");
                         LCreateLayoutTextInput(w, CustomerPaymentIds::kAmount, LEditFlagsOf({}, kLEditAlignRight));
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kMethodLabel, "Method:");
                         LCreateLayoutPullDown(w, CustomerPaymentIds::kMethod);
                         LCreateLayoutStaticText(w, CustomerPaymentIds::kReferenceLabel, "Reference number:");
                         LCreateLayoutTextInput(w, CustomerPaymentIds::kReference, LEditFlags());
                         std::vector<LFieldRow> rows = {{-1, CustomerPaymentIds::kGroup},
                                                        {CustomerPaymentIds::kDateLabel, CustomerPaymentIds::kDate},
                                                        {CustomerPaymentIds::kCustomerLabel, CustomerPaymentIds::kCustomer, 1.23f, 0, CustomerPaymentIds::kCustomerList,
                                                         CustomerPaymentIds::kEditCustomer},
                                                        {CustomerPaymentIds::kAmountLabel, CustomerPaymentIds::kAmount},
                                                        {CustomerPaymentIds::kMethodLabel, CustomerPaymentIds::kMethod},
                                                        {CustomerPaymentIds::kReferenceLabel, CustomerPaymentIds::kReference}};
                         if (!refund) {
                           // A refund pays out of no chosen account and lists no invoices: its
                           // window ends below the reference number.
                           LCreateLayoutStaticText(w, CustomerPaymentIds::kDepositLabel, "Deposit account:");
                           LCreateLayoutPullDown(w, CustomerPaymentIds::kDeposit);
                           LCreateLayoutStaticText(w, CustomerPaymentIds::kInvoicesGroup, "Invoices");
                           LCreateLayoutStaticText(w, CustomerPaymentIds::kUnappliedLabel, "Unapplied amount remaining:");
                           LCreateLayoutStaticText(w, CustomerPaymentIds::kUnapplied, "");
                           LCreateLayoutListView(w, CustomerPaymentIds::kInvoices, LListFlags{{true}});
                           LCreateLayoutCheckBox(w, CustomerPaymentIds::kShowPaid, "Show paid invoices");
                           // The extra rows join the vector before the single layout call below,
                           // so payment and refund share one pass and the refund simply has fewer
                           // rows.
                           rows.insert(rows.end(), {{CustomerPaymentIds::kDepositLabel, CustomerPaymentIds::kDeposit},
                                                    {-1, CustomerPaymentIds::kInvoicesGroup},
                                                    {CustomerPaymentIds::kUnappliedLabel, CustomerPaymentIds::kUnapplied},
                                                    {-1, CustomerPaymentIds::kInvoices, 9.0f, 100},
                                                    {-1, CustomerPaymentIds::kShowPaid}});
                         }
                         LLayOutFieldRows(w, rows);
                         if (withStandardButtons) {
                           // The OK button's arrow part offers the record actions.
                           LCreateLayoutSeparator(w, kLSeparatorId);
                           LCreateLayoutButton(w, kLCmdHelp, "?");
                           LCreateLayoutButton(w, kLCmdCancel, "Cancel");
                           // This caption is a starting value: OnCreate ends by calling
                           // SetRecordAction, which sets the text for the stored action and for a
                           // first use.
                           LCreateButton(w, kLCmdOK, "Record Only", {}, 0, -300, 100, 21, true);
                           LSetDefaultButton(w, kLCmdOK);
                         }
                       },
                       true);
  CreateFromTemplate(t);
  return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
}

// Fills the window in a fixed order: settings and pull-downs first, then the form's values, then
// the preview, and last the remembered baseline. The method index is checked against the filled
// pull-down, the preview reads the controls, and the baseline must see their final state.
void LCustomerPaymentDlg::OnCreate() {
  SetHelpTopic(m_refund ? "refund" : "payment");
  if (m_platformWindow) m_platformWindow->SetTitle(m_refund ? "Refund" : "Payment");
  LDataRecord settings;
  (void)LReadMiscRecord(m_profile, kMiscPayment, settings);
  // Must be known before SetRecordAction runs, since the button's caption depends on it. A record
  // without the field counts as a first use.
  m_firstTime = settings.GetBool("FirstTimeUse", true);
  LDatePickerSetNow(this, CustomerPaymentIds::kDate);
  LPullDownSetChangeCommand(this, CustomerPaymentIds::kCustomer, CustomerPaymentIds::kCmdCustomerChanged);
  LSetFocusLostCommand(this, CustomerPaymentIds::kAmount, CustomerPaymentIds::kCmdAmountEdited);
  LSetButtonDownCommand(this, kLCmdOK, CustomerPaymentIds::kCmdRecordMenu);
  if (!m_refund) {
    // The list: its invoices keep the order the payment spreads in, so it sorts nothing.
    LListViewSetColumns(this, CustomerPaymentIds::kInvoices, kCustomerPaymentPaymentColumns, nullptr);
    // This order affects how the columns are shown. Cells keep the numbering of the column table,
    // so rows are still added with Edit's empty text first and Applied is still read as column 6.
    static const int kOrder[] = {1, 2, 3, 4, 5, 6, 0};
    LListViewRearrangeColumns(this, CustomerPaymentIds::kInvoices, 7, kOrder);
    LListViewSetBackgroundColor(nullptr, this, CustomerPaymentIds::kInvoices, GetListBackgroundColor());
    LListViewSetDoubleClickCommand(this, CustomerPaymentIds::kInvoices, CustomerPaymentIds::kCmdEditShare);
    LPullDownSetChangeCommand(this, CustomerPaymentIds::kDeposit, CustomerPaymentIds::kCmdDepositChanged);
    // Set before the first RefreshInvoiceList, which reads the box to decide whether paid invoices
    // get a row.
    LCheckBoxSetState(this, CustomerPaymentIds::kShowPaid, settings.GetBool("ShowPaidInvoices", true));
  }
  LCompanyDetails company;
  LReadCompanyDetails(m_profile, company);
  // The company's payment methods are one comma-separated text, and each field becomes an item.
  // "LastOption" stores a position in this list, so it refers to whatever method stands there when
  // the window next opens.
  for (LCsvFieldTokenizer t(company.paymentMethods.c_str()); !t.AtEnd(); t.Next())
    LPullDownAddItem(this, CustomerPaymentIds::kMethod, t.Field());
  FillCustomers();

  LCustomerPaymentValues shown;
  LLastCashAccounts last;
  LReadLastCashAccounts(m_profile, last);
  // A new payment starts with the account of the last receipt; a loaded record replaces it with
  // its own below.
  LShortString account = last.receipt;
  LCustomerPaymentValues stored;
  // A refund of a payment opens the payment: a new refund of its customer.
  const bool editing = !m_key.IsEmpty() && (LoadPaymentValues(m_profile, m_key.c_str(), m_refund, stored) ||
                                            LoadPaymentValues(m_profile, m_key.c_str(), !m_refund, stored));
  // The key is tried first as the kind of record this window is for, then as the other kind. When
  // neither loads, the window opens as for a new record and the key is cleared.
  if (editing) {
    shown = stored;
    shown.number.Clear();
    // A cheque reads as this country writes it.
    if (strcasecmp(stored.method.c_str(), "Check") == 0 || strcasecmp(stored.method.c_str(), "Cheque") == 0) {
      // Only the shown copy is respelled, for example a stored "Cheque" as "Check" in the US. The
      // stored copy keeps its own word, and LRememberForm later receives both, so the respelling
      // can be told from a change by the user.
      LShortString country;
      LGetLocaleCountryCode(country);
      shown.method = strcmp(country.c_str(), "US") == 0 ? "Check" : "Cheque";
    }
    account = stored.depositAccount;
    if (stored.refund != m_refund) {
      // A refund of a payment: a new record of the payment's customer.
      m_key.Clear();
      // The payment's customer, amount and method stay as suggestions for the refund, while its
      // reference and date do not carry over. Since editing stays true, OnCustomerChanged is not
      // called below and the amount is not replaced by the customer's balance.
      shown.reference.Clear();
      LFormatDate(time(nullptr), shown.date);
    }
  } else {
    m_key.Clear();
    LFormatDate(time(nullptr), shown.date);
    m_profile.FormatMoney(0, shown.amount);
    // The method list may have become shorter since the index was stored. Index 5 with four
    // methods fails the range check, leaves the method empty, and the fallback after the form is
    // filled selects the first one.
    const int index = LGetSettingInt("Payments", "LastOption", 0);
    if (index >= 0 && index < LPullDownGetCount(this, CustomerPaymentIds::kMethod)) {
      std::string method = LPullDownItemText(this, CustomerPaymentIds::kMethod, index);
      shown.method = method;
    }
    shown.customer = m_presetCustomer;
  }
  LFillFormFields(this, m_profile, CustomerPaymentFormFields(), shown);
  if (LPullDownGetSelection(this, CustomerPaymentIds::kMethod) < 0 && LPullDownGetCount(this, CustomerPaymentIds::kMethod) > 0)
    LPullDownSelect(this, CustomerPaymentIds::kMethod, 0);
  if (!m_refund) FillDepositAccounts(account.c_str());
  m_refundAccount = account;
  // From here on the remembered text stands for the amount already dealt with. Were it not set,
  // the first loss of focus would count as an edit, and the first OK would stop to settle an
  // amount nobody had changed.
  m_rememberedAmount = shown.amount.c_str();
  // With preset invoices the argument is false: the amount is left alone and the call just builds
  // the preview, whose rows the next block needs to add up what the chosen invoices owe.
  if (!editing && !shown.customer.IsEmpty()) OnCustomerChanged(m_presetInvoices.IsEmpty());
  else RefreshInvoiceList();
  if (!editing && !m_presetInvoices.IsEmpty()) {
    // Opened for chosen invoices: the amount is what they still owe.
    int64_t owed = 0;
    // Adds up the rows whose invoice is in the preset list. Chosen invoices with 4000 and 6000 due
    // give an amount of 10000, and the customer's other invoices are passed over.
    for (const LCustomerPaymentPreview::Row& row : m_preview.rows)
      if (LCsvListContains(m_presetInvoices.c_str(), row.invoice.c_str())) owed += row.due;
    SetAmount(owed);
    // The preview above was made before this amount was set, so the applied figures have to be
    // worked out again.
    RefreshInvoiceList();
  }
  // What the window shows of the stored record, for recording only what its user changes.
  m_base = LFormBase();
  // A new record, including a refund begun from a payment, keeps the empty base because its key is
  // empty. For an opened record the values are read back from the controls, so anything that
  // alters a control while opening must come before this.
  if (editing && !m_key.IsEmpty()) {
    LCustomerPaymentValues showing;
    GatherValues(showing);
    LRememberForm(CustomerPaymentFormFields(), m_key.c_str(), stored, showing, m_base);
  }

  static const LToolTipRow kTips[] = {
      {CustomerPaymentIds::kDate, "Select the payment date."},
      {CustomerPaymentIds::kCustomer, "Select the customer name."},
      {CustomerPaymentIds::kCustomerList, "Open the customer list window."},
      {CustomerPaymentIds::kEditCustomer, "Edit the customer record."},
  };
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), nullptr, 0);
  // Replaces the payment wording just given to the date field, so it has to follow LSetToolTips.
  if (m_refund) LSetControlToolTipWithShortcut(this, CustomerPaymentIds::kDate, "Select the refund date.", nullptr, 0);
  SetRecordAction(static_cast<int>(settings.GetInt64("PreferredRecordAction", 0)));
  UpdateCommandStates();
}

// Rebuilds the list from the customers as they are now and selects the earlier choice again by its
// text, because its position may have moved. With nothing selected, selected[0] reads the string's
// terminating null and the last step is skipped.
void LCustomerPaymentDlg::FillCustomers() {
  std::string selected;
  if (LPullDownGetSelection(this, CustomerPaymentIds::kCustomer) >= 0) selected = LPullDownSelectedText(this, CustomerPaymentIds::kCustomer);
  LPullDownDeleteAll(this, CustomerPaymentIds::kCustomer);
  LStringListTemplate<char> names;
  ListCustomerNames(m_profile, names, false);
  for (uint64_t i = 0; i < names.Count(); ++i) LPullDownAddItem(this, CustomerPaymentIds::kCustomer, names[i]);
  if (selected[0]) LPullDownSelectText(this, CustomerPaymentIds::kCustomer, selected.c_str());
}

void LCustomerPaymentDlg::FillDepositAccounts(const char* select) {
  LFillCashAccountPullDown(this, CustomerPaymentIds::kDeposit, m_profile);
  LSelectCashAccount(this, CustomerPaymentIds::kDeposit, m_profile, select);
}

// Writes the amount and remembers exactly the same text. Code that changes the amount should go
// through here: if the two differed, OnAmountEdited would take the change for the user's typing
// and could drop the typed shares.
void LCustomerPaymentDlg::SetAmount(int64_t amount) {
  LShortString text;
  m_profile.FormatMoney(amount, text);
  LSetControlText(this, CustomerPaymentIds::kAmount, text.c_str());
  m_rememberedAmount = text.c_str();
}

// Typed shares name invoices of the previous customer, so they go first. With setAmount false, or
// when the customer's record does not load, the amount stays as it is; the preview is rebuilt
// either way.
void LCustomerPaymentDlg::OnCustomerChanged(bool setAmount) {
  m_shares.clear();
  std::string name;
  if (LPullDownGetSelection(this, CustomerPaymentIds::kCustomer) >= 0) name = LPullDownSelectedText(this, CustomerPaymentIds::kCustomer);
  LDataRecord customer;
  if (setAmount && name[0] && m_profile.m_customers && customer.Load(m_profile.m_customers->Folder(), name.c_str())) {
    // The customer's kept Balance, which every recording moves: a scan of every document of the
    // business for it would make the window wait on large books.
    const int64_t balance = customer.GetInt64("Balance", 0);
    // A negative balance is what the business owes the customer. A balance of -2500 proposes 2500
    // in a refund and 0 in a payment, while a balance of 7000 proposes 0 in a refund and 7000 in a
    // payment.
    if (m_refund) SetAmount(balance < 0 ? -balance : 0);
    else SetAmount(std::max<int64_t>(0, balance));
  }
  RefreshInvoiceList();
}

// The one place where the window's state becomes the operation's input. The preview, the
// remembered baseline and the recording all use it, so what is previewed and what is recorded come
// from the same fields. Starting from fresh values keeps out anything from an earlier call.
void LCustomerPaymentDlg::GatherValues(LCustomerPaymentValues& values) {
  values = LCustomerPaymentValues();
  LGatherFormFields(this, m_profile, CustomerPaymentFormFields(), values);
  values.number = m_key;
  values.refund = m_refund;
  // A refund shows no account: it pays from the one it was opened with.
  if (m_refund) values.depositAccount = m_refundAccount;
  // The preset invoices count for a new record of the customer they were given for. Choosing
  // another customer leaves them out, and returning to the first one brings them in again, since
  // m_presetInvoices itself is not cleared.
  if (m_key.IsEmpty() && values.customer == m_presetCustomer) values.presetInvoices = m_presetInvoices;
  values.shares = m_shares;
  values.userName = LOsAccountLoginName();
  values.formBase = m_base;
}

// Recomputes the preview from the controls and rebuilds the rows from it. m_preview, the list's
// rows and m_rowEntries belong together and are replaced together here; changing one alone would
// make RowInvoice name the wrong invoice.
void LCustomerPaymentDlg::RefreshInvoiceList() {
  LCustomerPaymentValues values;
  GatherValues(values);
  LCustomerPaymentPreview preview;
  // When the operation refuses the input, the old preview is dropped too, so the list does not go
  // on showing shares worked out for other values.
  if (PreviewPayment(m_profile, values, preview).IsSaved()) m_preview = std::move(preview);
  else m_preview = LCustomerPaymentPreview();
  // A refund has no list to fill, but its m_preview is up to date by now, which is what OnCreate
  // needs to add up the preset invoices.
  if (m_refund) return;
  const bool showPaid = LCheckBoxGetState(this, CustomerPaymentIds::kShowPaid);
  LListViewDeleteAllRows(this, CustomerPaymentIds::kInvoices);
  m_rowEntries.clear();
  LShortString total, due, applied;
  for (size_t i = 0; i < m_preview.rows.size(); ++i) {
    const LCustomerPaymentPreview::Row& row = m_preview.rows[i];
    // An invoice counts as paid when nothing is due and this payment applies nothing to it. A row
    // with 0 due and 5000 applied is therefore listed in the normal colour, even with paid
    // invoices hidden.
    const bool paid = row.due <= 0 && row.applied <= 0;
    if (paid && !showPaid) continue;
    m_profile.FormatMoney(row.total, total);
    // These texts are reused from row to row and written just for positive amounts. Without
    // clearing, an invoice with nothing due would show the amount of the row before it.
    due.Clear();
    applied.Clear();
    if (row.due > 0) m_profile.FormatMoney(row.due, due);
    if (row.applied > 0) m_profile.FormatMoney(row.applied, applied);
    const std::string date = CustomerPaymentDateText(row.date), dueDate = CustomerPaymentDateText(row.dueDate);
    const int added = LListViewAddRow(this, CustomerPaymentIds::kInvoices, "", row.invoice.c_str(), date.c_str(), dueDate.c_str(),
                                      total.c_str(), due.c_str(), applied.c_str(), nullptr);
    // A row the list did not take gets no entry, which keeps m_rowEntries in step with the rows
    // really shown.
    if (added < 0) continue;
    if (paid) LListViewSetRowBackground(this, CustomerPaymentIds::kInvoices, added, kCustomerPaymentPaidRow);
    // Maps a list row to its preview row. With three preview rows and the middle one hidden as
    // paid, the entries are 0 and 2, so list row 1 leads to preview row 2. This holds because rows
    // are added in order and the list does not sort.
    m_rowEntries.push_back(static_cast<int>(i));
  }
  LShortString unapplied;
  m_profile.FormatMoney(m_preview.unapplied, unapplied);
  LSetControlText(this, CustomerPaymentIds::kUnapplied, unapplied.c_str());
  UpdateCommandStates();
}

// A row outside the list gives empty text, which OnShareEdited treats as nothing to edit.
std::string LCustomerPaymentDlg::RowInvoice(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_rowEntries.size()) return "";
  return m_preview.rows[static_cast<size_t>(m_rowEntries[static_cast<size_t>(row)])].invoice.c_str();
}

// Tries the typed share through a preview before accepting it: the share is added, the operation
// judges it, and a refusal puts the earlier shares back. True means the share was accepted and the
// list redrawn.
bool LCustomerPaymentDlg::OnShareEdited(int row, const char* text) {
  // The invoice is looked up before OnAmountEdited, which can rebuild the list; after that the
  // same row number might belong to another invoice.
  const std::string invoice = RowInvoice(row);
  if (invoice.empty()) return false;
  // Settles an amount still being typed, so the share is judged against it. It comes before the
  // copy of the shares because it may clear them, and restoring an older copy would bring the
  // cleared ones back.
  OnAmountEdited();
  std::vector<LCustomerPaymentShare> before = m_shares;
  // The latest amount typed for an invoice goes last: it keeps its share first when the amount
  // falls short.
  m_shares.erase(std::remove_if(m_shares.begin(), m_shares.end(),
                                [&](const LCustomerPaymentShare& s) { return invoice == s.invoice.c_str(); }),
                 m_shares.end());
  LCustomerPaymentShare share;
  share.invoice = invoice.c_str();
  // The text goes on as typed, and PreviewPayment decides whether it is a valid amount. Null
  // counts as empty text.
  share.amount = text ? text : "";
  m_shares.push_back(share);
  LCustomerPaymentValues values;
  GatherValues(values);
  LCustomerPaymentPreview preview;
  const LOperationOutcome outcome = PreviewPayment(m_profile, values, preview);
  if (!outcome.IsSaved()) {
    // The refused share was not drawn into the list, so putting the old shares back is enough and
    // no redraw is needed.
    m_shares = std::move(before);
    LShowErrorBox(this, outcome.message.c_str(), outcome.title.IsEmpty() ? "Invalid Amount" : outcome.title.c_str());
    return false;
  }
  RefreshInvoiceList();
  return true;
}

// Runs when the field loses focus, before a share is edited and from OnOK. Comparing the raw text
// with the remembered one makes repeated calls harmless: shares are dropped and the list rebuilt
// only when the text really changed.
void LCustomerPaymentDlg::OnAmountEdited() {
  std::string text = LControlText(this, CustomerPaymentIds::kAmount);
  if (m_rememberedAmount == text) return;
  int64_t amount = 0;
  if (!LIsCleanLineText(text.c_str(), strlen(text.c_str())) || !LParseTypedAmount(m_profile, text.c_str(), &amount)) {
    // Remembering the unusable text matters for OnOK, which stops as long as the field and the
    // remembered text differ. Without this line each OK would end there and the operation's
    // refusal would not be reached.
    m_rememberedAmount = text;  // left as typed: the OK refuses it at the field
    RefreshInvoiceList();
    return;
  }
  // Rewrites the field in the profile's money format, so a typed 12 may come to read 12.00.
  SetAmount(amount);
  // Opened for chosen invoices, a new amount trims what was typed; otherwise it is spread afresh.
  if (m_presetInvoices.IsEmpty()) m_shares.clear();
  RefreshInvoiceList();
}

// Values other than 1 become 0, so an unexpected stored setting means recording without printing.
// On a first use the caption says "Record Select..." because OnOK will still ask which action is
// wanted.
void LCustomerPaymentDlg::SetRecordAction(int action) {
  m_action = action == 1 ? 1 : 0;
  LSetButtonText(this, kLCmdOK,
                 m_action == 1 ? "Record and Print" : m_firstTime ? "Record Select..." : "Record Only");
}

// The check mark shows the current action. Picking an item both changes the action and records at
// once, through the matching cases in OnCommand.
void LCustomerPaymentDlg::ShowRecordMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  menu.AddItem(CustomerPaymentIds::kCmdRecordOnly, m_firstTime ? "Record Select..." : "Record Only");
  menu.AddItem(CustomerPaymentIds::kCmdRecordAndPrint, "Record and Print");
  menu.CheckItem(CustomerPaymentIds::kCmdRecordOnly, m_action == 0);
  menu.CheckItem(CustomerPaymentIds::kCmdRecordAndPrint, m_action == 1);
  LMenu::PopUpUnderControl(this, &menu, kLCmdOK);
}

void LCustomerPaymentDlg::PickCustomerFromList() {
  LShortString chosen;
  if (!SelectCustomerFromList(this, m_profile, chosen)) return;
  // The list window can add, rename and delete customers, so the pull-down may lack the chosen
  // name until it is filled again.
  FillCustomers();
  LPullDownSelectText(this, CustomerPaymentIds::kCustomer, chosen.c_str());
  // The pick starts a new record, so OK does not overwrite the one that was opened. It must
  // precede OnCustomerChanged, whose preview takes its number from m_key.
  m_key.Clear();
  OnCustomerChanged(true);
}

// The dialog gets the name and may hand back a new one. After a rename the pull-down is refilled
// and the amount taken from the balance again, but m_key stays: it is still the same customer's
// record.
void LCustomerPaymentDlg::EditCustomer() {
  std::string current;
  if (LPullDownGetSelection(this, CustomerPaymentIds::kCustomer) < 0) return;
  current = LPullDownSelectedText(this, CustomerPaymentIds::kCustomer);
  LShortString name(current);
  if (!ShowCustomerDialog(this, m_profile, name)) return;
  if (strcasecmp(name.c_str(), current.c_str()) == 0) return;
  FillCustomers();
  LPullDownSelectText(this, CustomerPaymentIds::kCustomer, name.c_str());
  OnCustomerChanged(true);
}

// The window's own commands end in UpdateCommandStates, while the others go to the base class and
// return straight away.
void LCustomerPaymentDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case CustomerPaymentIds::kCustomerList: PickCustomerFromList(); break;
    case CustomerPaymentIds::kEditCustomer: EditCustomer(); break;
    case CustomerPaymentIds::kShowPaid: RefreshInvoiceList(); break;
    case CustomerPaymentIds::kCmdRecordMenu: ShowRecordMenu(); break;
    case CustomerPaymentIds::kCmdAmountEdited: OnAmountEdited(); break;
    case CustomerPaymentIds::kCmdCustomerChanged:
      // Another customer means another record: the one opened stays as it is.
      m_key.Clear();
      OnCustomerChanged(true);
      break;
    case CustomerPaymentIds::kCmdDepositChanged:
      // The chart of accounts has no window here yet to add an account from: the first item
      // stays, and the OK names the field.
      break;
    case CustomerPaymentIds::kCmdEditShare: {
      const int row = LListViewGetSelectedRow(this, CustomerPaymentIds::kInvoices);
      if (row < 0) break;
      // The prompt starts with the amount now in the Applied cell, column 6 of the column table.
      // Cancelling it leaves the shares untouched.
      std::string typed = LListViewItemText(this, CustomerPaymentIds::kInvoices, row, 6);
      if (LPromptForText(&typed, "Applied", m_view, "Amount applied to this invoice:", m_refund ? "refund" : "payment",
                         nullptr, "OK"))
        (void)OnShareEdited(row, typed.c_str());
      break;
    }
    case CustomerPaymentIds::kCmdRecordOnly:
    case CustomerPaymentIds::kCmdRecordAndPrint:
      // The difference of the two command ids is used as the action, 0 or 1, so the ids must stay
      // consecutive. ChooseFirstRecordOption relies on the same thing.
      SetRecordAction(command - CustomerPaymentIds::kCmdRecordOnly);
      LDialogBase::OnCommand(kLCmdOK, 0);
      break;
    default: LDialogBase::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void LCustomerPaymentDlg::UpdateCommandStates() {
  // OnCommand calls this after passing an OK to the base class, so it must cope with a window that
  // has no view.
  if (!m_view) return;
  if (!m_refund) LEnableControl(this, CustomerPaymentIds::kInvoices, LListViewGetRowCount(this, CustomerPaymentIds::kInvoices) > 0);
  LEnableControl(this, CustomerPaymentIds::kEditCustomer, LPullDownGetSelection(this, CustomerPaymentIds::kCustomer) >= 0);
}

// The comparison uses a fresh read, not what OnCreate loaded, so a value already stored causes no
// write. A failed write is ignored, and recording goes on regardless.
void LCustomerPaymentDlg::WriteSetting(const char* field, const char* value) {
  // Only a change is written, merged into the record as others left it.
  LDataRecord settings;
  (void)LReadMiscRecord(m_profile, kMiscPayment, settings);
  LShortString stored;
  settings.GetString(field, "", stored);
  if (stored == value) return;
  (void)LChangeMiscRecord(m_profile, kMiscPayment, [&](LDataRecord& record) { record.SetString(field, value); });
}

// The first-use flag is cleared and stored before the question is put, so dismissing the dialog
// does not bring the question back next time. On dismissal the action becomes 0 and the caller
// stops; the button then reads "Record Only" and the next OK goes ahead.
bool LCustomerPaymentDlg::ChooseFirstRecordOption() {
  m_firstTime = false;
  WriteSetting("FirstTimeUse", "0");
  static const LChoiceRow kRows[] = {
      {CustomerPaymentIds::kCmdRecordOnly, "Record Only", nullptr}, {CustomerPaymentIds::kCmdRecordAndPrint, "Record and Print", nullptr}, {0, nullptr, nullptr}};
  LChoiceDialog dialog(m_view, "Record Option", "What would you like to do:", "", kRows, CustomerPaymentIds::kCmdRecordOnly);
  const int chosen = dialog.DoModal();
  if (chosen != CustomerPaymentIds::kCmdRecordOnly && chosen != CustomerPaymentIds::kCmdRecordAndPrint) {
    SetRecordAction(0);
    return false;
  }
  SetRecordAction(chosen - CustomerPaymentIds::kCmdRecordOnly);
  return true;
}

// A no is stored just like a yes. What it leads to is up to the operation, which sees the answer
// on the next round.
bool LCustomerPaymentDlg::AskQuestion(const LOperationOutcome& outcome, LAnswers& answers) {
  const bool yes = AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(),
                                     outcome.yesButton.c_str(), outcome.noButton.c_str());
  answers.Set(outcome.question, yes);
  return yes;
}

// Chooses how a refusal appears: an error box for the invoice list, a plain message when neither
// control nor field is named, and otherwise a bubble at the control concerned.
void LCustomerPaymentDlg::ShowRefusal(const LOperationOutcome& outcome) {
  if (outcome.control == CustomerPaymentIds::kInvoices) {
    LShowErrorBox(this, outcome.message.c_str(), outcome.title.IsEmpty() ? "Invalid Amount" : outcome.title.c_str());
    return;
  }
  if (outcome.control <= 0 && !*outcome.field) {
    // Of the record as a whole, such as another save's change of the fields this one changed.
    LShowErrorMessage(this, outcome.message.c_str());
    return;
  }
  // The operation may name a control this window did not create, as a refund has no deposit
  // account. The amount field then takes the focus and the bubble, as it does when a field is
  // named without a control.
  const int control = outcome.control > 0 && LFindControl(m_view, outcome.control) ? outcome.control : CustomerPaymentIds::kAmount;
  LFocusControl(this, control);
  LShowBubbleTip(this, control, outcome.message.c_str(), 2, nullptr);
}

// Runs the operation again after each question, with the answers gathered so far, until it saves
// or gives up. Eight rounds bound the loop, and running out of them counts as not recorded. On
// success OnOK reads the record's number from values.
bool LCustomerPaymentDlg::Record(LCustomerPaymentValues& values) {
  LAnswers answers;
  for (int round = 0; round < 8; ++round) {
    const LOperationOutcome outcome = RecordPayment(m_profile, values, answers);
    switch (outcome.kind) {
      case LOutcomeKind::kSaved: return true;
      case LOutcomeKind::kQuestion:
        (void)AskQuestion(outcome, answers);
        // Continues the for loop, not the switch, so the next round starts with the new answer.
        continue;
      case LOutcomeKind::kRefused: ShowRefusal(outcome); return false;
      case LOutcomeKind::kCancelled: return false;
      case LOutcomeKind::kFailed: LShowErrorMessage(this, outcome.message.c_str()); return false;
    }
  }
  return false;
}

// Works in rounds like Record, but for at most four. A failure is reported, while other endings, a
// refusal included, close the offer silently because the refund itself is already recorded.
void LCustomerPaymentDlg::OfferCredit(const char* customer) {
  LAnswers answers;
  for (int round = 0; round < 4; ++round) {
    const LOperationOutcome outcome = OfferCreditNotes(m_profile, customer, answers);
    if (outcome.kind != LOutcomeKind::kQuestion) {
      if (outcome.kind == LOutcomeKind::kFailed) LShowErrorMessage(this, outcome.message.c_str());
      return;
    }
    (void)AskQuestion(outcome, answers);
  }
}

// Settles the amount, asks for the action on a first use, records, and then does what depends on a
// saved record: the credit offer, the remembered method and the receipt. A false return before
// Record means nothing was stored as a payment.
bool LCustomerPaymentDlg::OnOK() {
  std::string text = LControlText(this, CustomerPaymentIds::kAmount);
  if (m_rememberedAmount != text) {
    // The user sees the amount as it reads before anything is recorded.
    OnAmountEdited();
    // With the focus on the button a second press confirms. If 12 was typed, the first OK rewrites
    // it in money format and stops; the second finds the text equal to the remembered one and
    // records.
    LFocusControl(this, kLCmdOK);
    return false;
  }
  // Written before recording, so the choice is kept even when the payment is then refused.
  if (!m_refund) WriteSetting("ShowPaidInvoices", LCheckBoxGetState(this, CustomerPaymentIds::kShowPaid) ? "1" : "0");
  if (m_firstTime && !ChooseFirstRecordOption()) return false;
  LCustomerPaymentValues values;
  GatherValues(values);
  if (!Record(values)) return false;
  // The number exists once Record has succeeded, and the receipt job below prints by it.
  m_key = values.number;
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (m_refund) OfferCredit(customer.c_str());
  const int method = LPullDownGetSelection(this, CustomerPaymentIds::kMethod);
  char index[16];
  snprintf(index, sizeof index, "%d", method < 0 ? 0 : method);
  // The default of -1 differs from every index that can be stored, so a missing setting is written
  // even when the first method was used. No selection is stored as 0.
  if (LGetSettingInt("Payments", "LastOption", -1) != (method < 0 ? 0 : method))
    (void)LSetCurrentUserSetting("Payments", "LastOption", index);
  if (m_action == 1) {
    LDataRecord receipt;
    (void)LReadMiscRecord(m_profile, "Receipt", receipt);
    LDocumentJob job;
    job.business = &m_profile;
    job.envelope = receipt.GetBool("SmallReceipt", false);
    job.number = m_key;
    // The payment is already recorded here, so a receipt that was not printed does not undo it and
    // OnOK still returns true. It does set the preferred action back to recording without
    // printing.
    const bool printed = PrintDocument(LDocumentOutputKind::kReceipt, m_profile, this, job);
    WriteSetting("PreferredRecordAction", printed ? "1" : "0");
  } else {
    WriteSetting("PreferredRecordAction", "0");
  }
  return true;
}

// A key that loads opens that record and its own customer is shown; otherwise a new record starts
// with the given customer. The invoices are a comma-separated list whose amounts due become the
// proposed amount.
bool RunCustomerPaymentDlg(LWindow* owner, LProfile& profile, LShortString& key, const char* customer,
                           const char* invoices, bool refund) {
  LCustomerPaymentDlg dialog(profile, key, customer, invoices, refund);
  return dialog.Run(owner);
}
