// The invoice list window: the filter bar, the rows from the invoice tables' look-up tables, and
// the commands that open, copy, delete and find invoices.
#include "windows/sales/invoice_list_window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/period_bounds.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/recurring/invoice_log.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "imports/document_csv.h"
#include "output/document_print.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/figure_rows.h"
#include "ui/controls/list_filter_bar.h"
#include "ui/controls/list_view.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"
#include "ui/window/text_prompts.h"
#include "ui/window/window_services.h"
#include "windows/imports/csv_import_wizard_window.h"
#include "windows/output/document_output.h"
#include "windows/output/document_sending.h"
#include "windows/output/edi_export.h"
#include "windows/output/list_pdfs.h"
#include "windows/preview/invoice_records_log.h"
#include "windows/preview/preview_launchers.h"
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/customer_choice_dialogs.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/invoice_list_tasks.h"
#include "windows/sales/invoice_window.h"

namespace {

namespace InvoiceListIds = LInvoiceListIds;

const char kInvoiceListColumnSettings[] = "InvoiceListColumnWidths";
const char kInvoiceListFilterPrefix[] = "InvoiceList";

const LVColDynamicGlobal kInvoiceListColumns[] = {
    {"Date", 13, 0, false},       {"Invoice", 10, 0, false}, {"Order", 8, 0, false},   {"Customer", 14, 0, true},
    {"Salesperson", 10, 0, true}, {"Amount ", 12, 1, false}, {"Due", 14, 1, false},    {"Status", 14, 1, false},
    {nullptr, 0, 0, false}};

const LToolBarItemRow kInvoiceListTools[] = {
    {0, InvoiceListIds::kCmdNew, 388, "New", "New", "Add a new invoice"},
    {0, InvoiceListIds::kCmdCopy, 394, "Copy", "Copy", "Copy selected invoice"},
    {0, InvoiceListIds::kCmdDelete, 390, "Delete", "Delete", "Delete selected invoice(s)"},
    {0, InvoiceListIds::kCmdEdit, 391, "Edit", "Edit", "Edit this invoice"},
};
const LToolBarItemRow kOutputTools[] = {
    {6, 0, 0, "", "", ""},
    {0, InvoiceListIds::kCmdPreview, 356, "Preview", "Preview", "Print preview selected invoice"},
    {0, InvoiceListIds::kCmdPrint, 355, "Print", "Print", "Print selected invoice"},
    {0, InvoiceListIds::kCmdEmail, 354, "Email", "Email", "Email selected invoice"},
    {0, InvoiceListIds::kCmdFax, 357, "Fax", "Fax", "Fax selected invoice"},
    {0, InvoiceListIds::kCmdSavePdf, 334, "Save", "Save", "Save invoice as a PDF file"},
    {0, InvoiceListIds::kCmdExportEdi, 334, "Export to EDI", "Export to EDI", "Export Invoice(s) to EDI"},
    {6, 0, 0, "", "", ""},
    {0, InvoiceListIds::kCmdApplyPayment, 376, "Payment", "Payment", "Apply a payment for this invoice"},
    {0, InvoiceListIds::kCmdApplyCredit, 399, "Credit Note", "Credit Note", "Apply a credit note to this invoice"},
    {0, InvoiceListIds::kCmdSlipMenu, 400, "Packing Slip", "Packing Slip", "Generate packing slip for this invoice"},
};
const LToolBarItemRow kInvoiceListSelectTools[] = {
    {0, InvoiceListIds::kCmdSelect, 387, "Select", "Select", "Select the invoice(s)"},
};

const LShortcutRow kInvoiceListKeys[] = {
    {kLKeyCommand | 'E', 0, 0, InvoiceListIds::kCmdEmail},        {kLKeyCommand | 'N', 0, 0, InvoiceListIds::kCmdNew},
    {kLKeyCommand | kLKeyShift | 'P', 0, 0, InvoiceListIds::kCmdPreview}, {kLKeyCommand | 'P', 0, 0, InvoiceListIds::kCmdPrint},
    {kLKeyCommand | 'Y', 0, 0, InvoiceListIds::kCmdApplyPayment}, {kLKeyOption | kLKeyReturn, 0, 0, InvoiceListIds::kCmdEdit},
    {kLKeyCommand | kLKeyDelete, 0, 0, InvoiceListIds::kCmdDelete}, {kLKeyReturn, 0, 0, InvoiceListIds::kCmdSelect},
    {kLKeyCommand | 'S', 0, 0, InvoiceListIds::kCmdSlipPrint},    {kLKeyCommand | kLKeyShift | 'S', 0, 0, InvoiceListIds::kCmdSlipPreview},
    {kLKeyCommand | 'F', 0, 0, InvoiceListIds::kCmdFind},         {kLKeyCommand | 'G', 0, 0, InvoiceListIds::kCmdFindNext},
    {kLKeyCommand | 'L', 0, 0, InvoiceListIds::kCmdShowLog},      {kLKeyCommand | 'C', 0, 0, InvoiceListIds::kCmdApplyCredit},
};
constexpr int kInvoiceListKeyCount = static_cast<int>(sizeof kInvoiceListKeys / sizeof kInvoiceListKeys[0]);
const LShortcutRow kInvoiceListSelectKeys[] = {
    {kLKeyReturn, 0, 0, InvoiceListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, InvoiceListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, InvoiceListIds::kCmdFindNext},
};
constexpr int kInvoiceListSelectKeyCount = static_cast<int>(sizeof kInvoiceListSelectKeys / sizeof kInvoiceListSelectKeys[0]);

const LMenuTableRow kInvoiceListWindowMenu[] = {
    {-1, "Invoice", -1},
    {InvoiceListIds::kCmdNew, "&New Invoice", -1},
    {InvoiceListIds::kCmdDelete, "Delete Invoice(s)", -1},
    {InvoiceListIds::kCmdEdit, "Edit Invoice", -1},
    {InvoiceListIds::kCmdCopy, "Copy Invoice", -1},
    {0, nullptr, -1},
    {InvoiceListIds::kCmdFind, "Find Invoice", -1},
    {InvoiceListIds::kCmdFindNext, "Find Next Invoice", -1},
    {0, nullptr, -1},
    {InvoiceListIds::kCmdPreview, "Print Preview", -1},
    {InvoiceListIds::kCmdPrint, "&Print Invoice", -1},
    {InvoiceListIds::kCmdEmail, "&Email Invoice", -1},
    {InvoiceListIds::kCmdFax, "&Fax Invoice", -1},
    {InvoiceListIds::kCmdSavePdf, "Save as PDF", -1},
    {InvoiceListIds::kCmdExportEdi, "Export Invoice(s) to EDI", -1},
    {0, nullptr, -1},
    {InvoiceListIds::kCmdApplyPayment, "Apply Pa&yment", -1},
    {InvoiceListIds::kCmdApplyCredit, "Apply &Credit Note", -1},
    {InvoiceListIds::kCmdCreateCredit, "Create Credit Note", -1},
    {InvoiceListIds::kCmdShowLog, "Show Log", -1},
    {InvoiceListIds::kCmdImportCsv, "Import Invoices from CSV", -1},
    {0, nullptr, -1},
    {InvoiceListIds::kCmdSlipPreview, "Preview Packing Slip", -1},
    {InvoiceListIds::kCmdSlipPrint, "&Print Packing Slip", -1},
    {InvoiceListIds::kCmdSlipEmail, "&Email Packing Slip", -1},
    {InvoiceListIds::kCmdSlipFax, "&Fax Packing Slip", -1},
    {InvoiceListIds::kCmdSlipSavePdf, "Save As PDF", -1},
    {0, nullptr, -1},
    {InvoiceListIds::kCmdLabelPreview, "Preview Shipping Label", -1},
    {InvoiceListIds::kCmdLabelPrint, "&Print Shipping Label", -1},
    {InvoiceListIds::kCmdLabelEmail, "&Email Shipping Label", -1},
    {InvoiceListIds::kCmdLabelFax, "&Fax Shipping Label", -1},
    {InvoiceListIds::kCmdLabelSavePdf, "Save As PDF", -1},
    {-1, nullptr, -1},
};

// What tells the invoice, its packing slip and its shipping label apart in the output commands.
struct OutputKind {
  LDocumentOutputKind output;
  int preview, print, email, fax, save;  // the commands
  const char* previewKind;               // the preview's title
  const char* title;                     // the PDF title: "%s Invoice" of the company name
  const char* folderSection;             // the settings section of the PDF folder
  const char* existsKind;                // the kind text of DocumentPdfExists; null: the writer asks
  const char* overwrite;                 // the run's one overwrite question, and its title
  const char* overwriteTitle;
  bool instructions;                     // asks for the label's shipping instructions first
};
const OutputKind kOutputKinds[] = {
    {LDocumentOutputKind::kInvoice, InvoiceListIds::kCmdPreview, InvoiceListIds::kCmdPrint, InvoiceListIds::kCmdEmail, InvoiceListIds::kCmdFax, InvoiceListIds::kCmdSavePdf,
     "Invoice", "%s Invoice", "Invoice", " Invoice",
     "One of the selected invoices already exists in that folder. Do you wish to overwrite it?", "Overwrite Invoice",
     false},
    {LDocumentOutputKind::kPackingSlip, InvoiceListIds::kCmdSlipPreview, InvoiceListIds::kCmdSlipPrint, InvoiceListIds::kCmdSlipEmail, InvoiceListIds::kCmdSlipFax,
     InvoiceListIds::kCmdSlipSavePdf, "Packing Slip", "%s Packing Slip", "PackingSlip", nullptr, nullptr, nullptr, false},
    {LDocumentOutputKind::kShippingLabel, InvoiceListIds::kCmdLabelPreview, InvoiceListIds::kCmdLabelPrint, InvoiceListIds::kCmdLabelEmail, InvoiceListIds::kCmdLabelFax,
     InvoiceListIds::kCmdLabelSavePdf, "Shipping Label", "%s Shipping Label", "ShipLabel", " Shipping Label",
     "A shipping label for one of the selected invoices already exists in that folder. Do you wish to overwrite it?",
     "Overwrite Shipping Label", true},
};
constexpr int kInvoiceListWindowMenuRows = static_cast<int>(sizeof kInvoiceListWindowMenu / sizeof kInvoiceListWindowMenu[0]);

const char* const kInvoiceListTypes[] = {"Recorded", "Draft", "All", nullptr};
const char* const kStatusTexts[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};

// The searched columns of Find and Find Next: date, number, order, customer and salesperson.
const int kInvoiceListFindColumns[] = {InvoiceListIds::kColDate, InvoiceListIds::kColNumber, InvoiceListIds::kColOrder, InvoiceListIds::kColCustomer, InvoiceListIds::kColSalesPerson, -1};

// True when the invoice passes the keyword: its customer holds it in any case; its number,
// salesperson, order number, date or one of its lines' codes or descriptions hold it as typed.
// The lines are read from the stored record only when the figures did not match.
bool TakesKeyword(const char* keyword, const char* folder, LInvoiceRecord& figures) {
  LShortString customer, order, salesPerson, date;
  figures.GetString("Customer", "", customer);
  figures.GetString("OrderNumber", "", order);
  figures.GetString("SalesPerson", "", salesPerson);
  figures.GetString("Date", "", date);
  if (strcasestr(customer.c_str(), keyword)) return true;
  for (const char* text : {figures.Key(), salesPerson.c_str(), order.c_str(), date.c_str()})
    if (strstr(text, keyword)) return true;
  LInvoiceRecord stored;
  if (!LReadKeptRecord(folder, figures.Key(), &stored)) return false;
  LShortString code;
  LLongString description;
  for (int line = 0; line < stored.GetStoredItemCount(); ++line) {
    stored.GetItemCode(line, code);
    if (strstr(code.c_str(), keyword)) return true;
    stored.GetItemDescription(line, description);
    if (strstr(description.c_str(), keyword)) return true;
  }
  return false;
}

}  // namespace

LInvoiceListWindow::LInvoiceListWindow(LProfile& profile, LInvoiceListMode mode)
    : m_business(profile), m_mode(std::move(mode)), m_sorter(&profile.m_regional, profile.m_dateOrder, InvoiceListIds::kColDate) {
  for (int column : {InvoiceListIds::kColNumber, InvoiceListIds::kColOrder, InvoiceListIds::kColAmount, InvoiceListIds::kColDue}) m_sorter.AddAmountColumn(column);
  m_sorter.AddDateColumn(InvoiceListIds::kColDate);
}

LInvoiceListWindow::~LInvoiceListWindow() = default;

void LInvoiceListWindow::Run(LWindow* owner) {
  (void)DoModal(owner ? owner->m_view : nullptr, "InvoiceList", 140, 30, 135, 15);
}

void LInvoiceListWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Invoices");
  if (m_mode.select) {
    m_toolBar.SetIdentifier("InvoiceListWithSelect", "");
    SetShortcutTable(kInvoiceListSelectKeys, kInvoiceListSelectKeyCount);
    CreateToolBar(kInvoiceListSelectTools, 1, kInvoiceListSelectKeys, kInvoiceListSelectKeyCount);
  } else {
    m_toolBar.SetIdentifier("InvoiceListWithoutSelect", "");
    SetShortcutTable(kInvoiceListKeys, kInvoiceListKeyCount);
    std::vector<LToolBarItemRow> tools(std::begin(kInvoiceListTools), std::end(kInvoiceListTools));
    tools.insert(tools.end(), std::begin(kOutputTools), std::end(kOutputTools));
    CreateToolBar(tools.data(), static_cast<int>(tools.size()), kInvoiceListKeys, kInvoiceListKeyCount);
    m_toolBar.SetDropDownCommand(InvoiceListIds::kCmdSlipMenu, InvoiceListIds::kCmdSlipMenu);
    SetWindowMenu(kInvoiceListWindowMenu, kInvoiceListWindowMenuRows, kInvoiceListKeys, kInvoiceListKeyCount);
  }
  LStoredListFilter stored;
  LReadStoredListFilter(m_business, kInvoiceListFilterPrefix, stored);
  LCreateListFilterBar(this, m_business,
                       {InvoiceListIds::kPeriodLabel, InvoiceListIds::kPeriod, InvoiceListIds::kStartLabel, InvoiceListIds::kStart, InvoiceListIds::kEndLabel, InvoiceListIds::kEnd,
                        InvoiceListIds::kCustomerLabel, InvoiceListIds::kCustomer, InvoiceListIds::kCmdPeriod, InvoiceListIds::kCmdStartDate, InvoiceListIds::kCmdEndDate,
                        InvoiceListIds::kCmdCustomer},
                       stored.period, stored.customer.c_str());
  const LPixelRect none;
  LCreateStaticText(this, InvoiceListIds::kKeywordLabel, "Keyword:", none);
  LCreateTextInput(this, InvoiceListIds::kKeyword, "", none);
  LCreateStaticText(this, InvoiceListIds::kTypeLabel, "Display Invoices:", none);
  LCreatePullDown(this, InvoiceListIds::kType, none);
  LPullDownAddItems(this, InvoiceListIds::kType, kInvoiceListTypes);

  LCreateListView(this, InvoiceListIds::kList, LListFlags{{true}}, {0, 0, 1, 1});
  LListViewSetColumns(this, InvoiceListIds::kList, kInvoiceListColumns, kInvoiceListColumnSettings);
  LListViewSorterAttach(&m_sorter, this, InvoiceListIds::kList);
  LListViewSetSelectionCommand(this, InvoiceListIds::kList, InvoiceListIds::kCmdSelection);
  LListViewSetDoubleClickCommand(this, InvoiceListIds::kList, InvoiceListIds::kCmdDoubleClick);
  if (LCocoaListViewManager* manager = LFindListManager(this, InvoiceListIds::kList)) manager->SetRightClickCommand(InvoiceListIds::kCmdMenu);
  if (m_mode.select) LSetButtonText(this, kLCmdOK, "Select");

  int type = m_mode.displayType;
  if (!m_mode.typeFixed) {
    LDataRecord options;
    LShortString kept;
    if (LReadMiscRecord(m_business, kMiscOptions, options)) options.GetString("InvoiceListFilterType", "", kept);
    for (int i = 0; kInvoiceListTypes[i]; ++i)
      if (kept == kInvoiceListTypes[i]) type = i;
  }
  LPullDownSelect(this, InvoiceListIds::kType, std::clamp(type, 0, 2));
  LPullDownSetChangeCommand(this, InvoiceListIds::kType, InvoiceListIds::kCmdType);
  LSetTextChangeCommand(this, InvoiceListIds::kKeyword, InvoiceListIds::kCmdKeyword);
  OnPeriodChanged();
  std::vector<std::string> tables;
  if (m_business.m_invoices) tables.emplace_back(m_business.m_invoices->Folder());
  if (m_business.m_draftInvoices) tables.emplace_back(m_business.m_draftInvoices->Folder());
  m_refresh.Watch(this, InvoiceListIds::kList, InvoiceListIds::kColNumber, tables, [this] { Refill(); });
}

void LInvoiceListWindow::OnDestroy() {
  m_refresh.Stop();
  LListViewSaveAndDetach(this, InvoiceListIds::kList, kInvoiceListColumnSettings);
  LToolbarWindow::OnDestroy();
}

void LInvoiceListWindow::OnHelp() { LOpenHelpTopic(m_mode.select ? "invoicesselectlist" : "invoiceslist"); }

void LInvoiceListWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  // The customer, keyword and type filters go to a second row when the window is too narrow.
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  LLayOutListFilterRow(this, x, y, w, h,
                       {{InvoiceListIds::kPeriodLabel, InvoiceListIds::kPeriod}, {InvoiceListIds::kStartLabel, InvoiceListIds::kStart}, {InvoiceListIds::kEndLabel, InvoiceListIds::kEnd},
                        {InvoiceListIds::kCustomerLabel, InvoiceListIds::kCustomer, true}, {InvoiceListIds::kKeywordLabel, InvoiceListIds::kKeyword},
                        {InvoiceListIds::kTypeLabel, InvoiceListIds::kType}},
                       InvoiceListIds::kList, kInvoiceListColumns);
}

int LInvoiceListWindow::TypeShown() {
  if (m_mode.typeFixed) return m_mode.displayType;
  return std::clamp(LPullDownGetSelection(this, InvoiceListIds::kType), 0, 2);
}

// The columns read alone.
const LFigureRows::Cell kInvoiceListCells[] = {{InvoiceListIds::kColNumber, nullptr},
                                               {InvoiceListIds::kColAmount, "Total"},
                                               {InvoiceListIds::kColDate, "Date"},
                                               {InvoiceListIds::kColOrder, "OrderNumber"},
                                               {InvoiceListIds::kColCustomer, "Customer"},
                                               {InvoiceListIds::kColSalesPerson, "SalesPerson"},
                                               {-1, nullptr}};

// The rows of the list as the look-up table gave them (or the records, without one): the texts of
// a row are made when the list first reads them, so a book of 50,000 invoices makes the texts of
// the rows on the screen, not of every invoice.
class LInvoiceListRowTexts : public LFigureRows {
 public:
  explicit LInvoiceListRowTexts(LProfile& business) : LFigureRows(business, kInvoiceListCells) {}

  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    if (row >= m_rows.size()) return;
    LInvoiceRecord invoice;
    if (!LParseRecordText(m_rows[row].Text(), &invoice)) return;
    invoice.SetKeys(m_rows[row].Key().c_str(), m_rows[row].Key().c_str());
    LShortString date, order, who, salesPerson, due;
    invoice.GetString("Date", "", date);
    invoice.GetString("Customer", "", who);
    invoice.GetString("OrderNumber", "", order);
    invoice.GetString("SalesPerson", "", salesPerson);
    const int64_t total = invoice.GetInt64("Total", 0);
    std::string amount;
    FormatTotal(m_rows[row], amount);
    if (!invoice.IsDraft()) {
      const int64_t paid = InvoiceAmountPaid(&m_business, invoice);
      if (paid < total) m_business.FormatMoney(total - paid, due, " ");
    }
    const int status = InvoicePaymentStatus(&m_business, invoice);
    texts = {date.c_str(),   m_rows[row].Key(), order.c_str(), who.c_str(), salesPerson.c_str(), amount,
             due.c_str(), status >= 0 && status <= 3 ? kStatusTexts[status] : "Unknown"};
  }
};

void LInvoiceListWindow::Refill() {
  const int kept = LListViewGetSelectedRow(this, InvoiceListIds::kList);
  m_refresh.Filled();
  LListViewDeleteAllRows(this, InvoiceListIds::kList);
  m_rows = 0;
  m_total = 0;
  const int type = TypeShown();
  LListViewBeginUpdates(this, InvoiceListIds::kList);
  auto rows = std::make_shared<LInvoiceListRowTexts>(m_business);
  // The rows are sorted by date below: each row's key is worked out as it is taken.
  rows->KeepSortKeys(InvoiceListIds::kColDate, &m_sorter);
  const char* invoices = type != 1 && m_business.m_invoices ? m_business.m_invoices->Folder() : nullptr;
  const char* drafts = type != 0 && m_business.m_draftInvoices ? m_business.m_draftInvoices->Folder() : nullptr;
  const auto invoiceFigures = invoices ? ReadFigures(invoices) : nullptr;
  const auto draftFigures = drafts ? ReadFigures(drafts) : nullptr;
  if (invoiceFigures) rows->Hold(invoiceFigures);
  if (draftFigures) rows->Hold(draftFigures);
  rows->AddBesideListMemory((invoiceFigures ? invoiceFigures->size() : 0) + (draftFigures ? draftFigures->size() : 0), [&] {
    if (invoiceFigures) TakeFigures(*invoiceFigures, invoices, false, *rows);
    if (draftFigures) TakeFigures(*draftFigures, drafts, true, *rows);
  });
  LListViewAddSourceRows(this, InvoiceListIds::kList, rows, rows->Count());
  LListViewEndUpdates(this, InvoiceListIds::kList);
  // Newest first, whatever column the user sorted by before.
  LListViewSortByColumn(this, InvoiceListIds::kList, InvoiceListIds::kColDate, false);
  if (kept >= 0 && kept < LListViewGetRowCount(this, InvoiceListIds::kList)) {
    LListViewSelectRow(this, InvoiceListIds::kList, kept);
    LListViewScrollToRow(this, InvoiceListIds::kList, kept);
  }
  ShowTotals();
  UpdateCommandStates();
}

std::shared_ptr<const LFigureList> LInvoiceListWindow::ReadFigures(const char* folder) {
  if (LPullDownGetSelection(this, InvoiceListIds::kPeriod) <= 0) return LReadListFigures(folder, nullptr, nullptr);
  // A period reads only its months of the look-up table.
  LShortString start, end;
  LFormatDate(LListFilterPickerDay(this, InvoiceListIds::kStart), start);
  LFormatDate(LListFilterPickerDay(this, InvoiceListIds::kEnd), end);
  return LReadListFigures(folder, start.c_str(), end.c_str());
}

void LInvoiceListWindow::TakeFigures(const LFigureList& figures, const char* folder, bool drafts, LInvoiceListRowTexts& rows) {
  const bool dated = LPullDownGetSelection(this, InvoiceListIds::kPeriod) > 0;
  const LTime first = dated ? LListFilterPickerDay(this, InvoiceListIds::kStart) : 0, last = dated ? LListFilterPickerDay(this, InvoiceListIds::kEnd) : 0;
  char customer[260] = {};
  if (LPullDownGetSelection(this, InvoiceListIds::kCustomer) > 0) LPullDownGetSelectedText(this, InvoiceListIds::kCustomer, customer);
  char typed[260] = {};
  LGetControlText(this, InvoiceListIds::kKeyword, typed, sizeof typed);
  LShortString keyword;
  LTrimmedCopy(typed, keyword);
  LLongString date, who, value;
  LInvoiceRecord invoice;
  for (const LDocumentFigures& entry : figures) {
    if (!m_mode.excluded.empty() && entry.key == m_mode.excluded) continue;
    // A form's working draft is no draft a user sees.
    if (drafts && LRecordTextField(entry.text, kLWorkingDraftField, value) && !value.IsEmpty()) continue;
    if (dated) {
      (void)LRecordTextField(entry.text, "Date", date);
      const LTime day = LListFilterDayOf(date.c_str());
      if (day < first || day > last) continue;
    }
    if (customer[0]) {
      (void)LRecordTextField(entry.text, "Customer", who);
      if (strcasecmp(who.c_str(), customer) != 0) continue;
    }
    if (!keyword.IsEmpty()) {
      invoice.Reset();
      if (!LParseRecordText(entry.text, &invoice)) continue;
      invoice.SetKeys(entry.key.c_str(), entry.key.c_str());
      if (!TakesKeyword(keyword.c_str(), folder, invoice)) continue;
    }
    m_total += rows.Add(entry);
    ++m_rows;
  }
}

void LInvoiceListWindow::ShowTotals() {
  LShortString sum;
  char text[300];
  const int selected = LListViewGetSelectedCount(this, InvoiceListIds::kList);
  if (selected > 1) {
    int64_t total = 0;
    char cell[260];
    for (int row : LListViewSelectedRows(this, InvoiceListIds::kList))
      total += m_business.ParseMoney(LListViewGetItemText(this, InvoiceListIds::kList, row, InvoiceListIds::kColAmount, cell));
    m_business.FormatMoney(total, sum, "");
    snprintf(text, sizeof text, "%d Invoices selected. Total %s", selected, sum.c_str());
  } else {
    m_business.FormatMoney(m_total, sum, "");
    snprintf(text, sizeof text, "%d Invoices. Total %s", m_rows, sum.c_str());
  }
  m_footer = text;
  m_statusBar.SetText(text, 0);
}

void LInvoiceListWindow::StoreFilter(bool withType) {
  // The type is kept when the user chose one, never a caller's fixed one.
  const bool typeKept = withType && !m_mode.typeFixed;
  const char* type = kInvoiceListTypes[TypeShown()];
  LStoreListFilter(this, m_business, kInvoiceListFilterPrefix, InvoiceListIds::kPeriod, InvoiceListIds::kStart, InvoiceListIds::kEnd, InvoiceListIds::kCustomer,
                   [&](LDataRecord& options) {
                     if (typeKept) options.SetString("InvoiceListFilterType", type);
                   });
}

void LInvoiceListWindow::OnPeriodChanged() {
  LShowListFilterPeriod(this, m_business, kInvoiceListFilterPrefix, InvoiceListIds::kPeriod, InvoiceListIds::kStart, InvoiceListIds::kEnd);
  StoreFilter();
  Refill();
}

void LInvoiceListWindow::OnDateChanged(bool start) {
  LFollowListFilterDate(this, InvoiceListIds::kPeriod, InvoiceListIds::kStart, InvoiceListIds::kEnd, start);
  StoreFilter();
  Refill();
}

std::vector<std::string> LInvoiceListWindow::SelectedNumbers() {
  return LListViewSelectedColumnTexts(this, InvoiceListIds::kList, InvoiceListIds::kColNumber);
}

bool LInvoiceListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, InvoiceListIds::kList);
  const int rows = LListViewGetRowCount(this, InvoiceListIds::kList);
  switch (command) {
    case InvoiceListIds::kCmdNew: return !m_mode.select;
    case InvoiceListIds::kCmdEdit:
    case InvoiceListIds::kCmdCopy: return !m_mode.select && selected == 1;
    case InvoiceListIds::kCmdDelete: return !m_mode.select && selected > 0;
    case InvoiceListIds::kCmdSelect: return selected == 1;
    case InvoiceListIds::kCmdPreview:
    case InvoiceListIds::kCmdSlipPreview:
    case InvoiceListIds::kCmdSlipFax:
    case InvoiceListIds::kCmdLabelPreview:
    case InvoiceListIds::kCmdLabelFax:
    case InvoiceListIds::kCmdShowLog: return !m_mode.select && selected == 1;
    case InvoiceListIds::kCmdApplyPayment:
    case InvoiceListIds::kCmdApplyCredit: return !m_mode.select && selected == 1 && SelectedStatus() != "Paid";
    case InvoiceListIds::kCmdCreateCredit: return !m_mode.select && selected == 1 && SelectedStatus() == "Paid";
    case InvoiceListIds::kCmdImportCsv: return !m_mode.select;
    case InvoiceListIds::kCmdPrint:
    case InvoiceListIds::kCmdEmail:
    case InvoiceListIds::kCmdFax:
    case InvoiceListIds::kCmdSavePdf:
    case InvoiceListIds::kCmdExportEdi:
    case InvoiceListIds::kCmdSlipMenu:
    case InvoiceListIds::kCmdSlipPrint:
    case InvoiceListIds::kCmdSlipEmail:
    case InvoiceListIds::kCmdSlipSavePdf:
    case InvoiceListIds::kCmdLabelPrint:
    case InvoiceListIds::kCmdLabelEmail:
    case InvoiceListIds::kCmdLabelSavePdf: return !m_mode.select && selected > 0;
    case InvoiceListIds::kCmdFind: return rows > 0;
    case InvoiceListIds::kCmdFindNext: return rows > 0 && m_search.text[0] != 0;
    default: return true;
  }
}

void LInvoiceListWindow::UpdateCommandStates() {
  if (!m_view || !LFindListView(this, InvoiceListIds::kList)) return;
  auto enable = [&](const auto& rows) {
    for (const LToolBarItemRow& row : rows)
      if (row.commandId) m_toolBar.EnableCommand(row.commandId, IsCommandEnabled(row.commandId));
  };
  enable(kInvoiceListTools);
  enable(kOutputTools);
  enable(kInvoiceListSelectTools);
  if (!m_mode.select)
    for (const LMenuTableRow& row : kInvoiceListWindowMenu)
      if (row.command > 0) EnableWindowMenuItem(row.command, IsCommandEnabled(row.command));
  const bool dated = LPullDownGetSelection(this, InvoiceListIds::kPeriod) > 0;
  LEnableControl(this, InvoiceListIds::kStart, dated);
  LEnableControl(this, InvoiceListIds::kEnd, dated);
  LEnableControl(this, InvoiceListIds::kType, !m_mode.typeFixed);
}

void LInvoiceListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) {
    menu.AddItemWithShortcut(command, title, FindMenuShortcut(command, kInvoiceListKeys, kInvoiceListKeyCount).value);
    menu.EnableItem(command, IsCommandEnabled(command));
  };
  if (m_mode.select) {
    add(InvoiceListIds::kCmdSelect, "&Select Invoice");
  } else {
    add(InvoiceListIds::kCmdNew, "&New Invoice");
    add(InvoiceListIds::kCmdDelete, "Delete Invoice(s)");
    add(InvoiceListIds::kCmdEdit, "Edit Invoice");
    add(InvoiceListIds::kCmdCopy, "Copy Invoice");
    if (LListViewGetSelectedCount(this, InvoiceListIds::kList) > 0) add(InvoiceListIds::kCmdCreateCredit, "Create Credit Note");
  }
  menu.AddSeparator();
  add(InvoiceListIds::kCmdFind, "Find Invoice");
  add(InvoiceListIds::kCmdFindNext, "Find Next Invoice");
  if (!m_mode.select) {
    menu.AddSeparator();
    add(InvoiceListIds::kCmdImportCsv, "Import Invoices from CSV");
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

bool LInvoiceListWindow::TakeSelection() {
  if (!m_mode.select || LListViewGetSelectedCount(this, InvoiceListIds::kList) != 1) return false;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return false;
  m_result = numbers.front();
  return true;
}

bool LInvoiceListWindow::OnOK() {
  if (!m_mode.select) return true;
  if (TakeSelection()) return true;
  LShowBubbleTip(this, InvoiceListIds::kList, "Please select an invoice", 2, nullptr);
  return false;
}

void LInvoiceListWindow::NewInvoice() {
  (void)ShowInvoiceWindow(this, m_business, "", "", kLInvoiceWindowPlain);
  // Whatever the window did, what it saved is listed.
  Refill();
}

void LInvoiceListWindow::EditInvoice() {
  if (!IsCommandEnabled(InvoiceListIds::kCmdEdit)) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  if (ShowInvoiceWindow(this, m_business, numbers.front().c_str(), "", kLInvoiceWindowPlain)) Refill();
}

void LInvoiceListWindow::CopyInvoice() {
  if (!IsCommandEnabled(InvoiceListIds::kCmdCopy)) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  char customer[260] = {};
  const int row = LListViewGetSelectedRow(this, InvoiceListIds::kList);
  (void)LListViewGetItemText(this, InvoiceListIds::kList, row, InvoiceListIds::kColCustomer, customer);
  if (ShowInvoiceWindow(this, m_business, numbers.front().c_str(), customer, kLInvoiceWindowCopy)) Refill();
}

void LInvoiceListWindow::DeleteInvoices() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const int n = static_cast<int>(numbers.size());
  LShortString showAgain;
  (void)LGetSetting("Settings", "DeleteInvoiceShowAgain", "", &showAgain);
  bool dontAsk = true;
  if (showAgain.IsEmpty() || showAgain == "0") {
    dontAsk = false;
    LShortString text;
    if (n == 1)
      text = "Are you sure you want to delete the selected invoice?";
    else
      LFormatShortText(text, "Are you sure you want to delete the selected %d invoices?", n);
    if (!AskWithTwoButtonsAndCheckBox(m_view, text.c_str(), n == 1 ? "Delete Invoice" : "Delete Invoices",
                                      "Don't show this again", &dontAsk, "Delete", "Cancel"))
      return;
  }
  (void)LSetCurrentUserSetting("Settings", "DeleteInvoiceShowAgain", dontAsk ? "1" : "0");
  // A payment made against one of them is asked about once.
  for (const std::string& number : numbers) {
    if (!IsInvoicePaidInPart(m_business, number.c_str())) continue;
    const char* question = n == 1 ? "A payment has been made against this invoice. Are you sure you want to delete it?"
                                  : "A payment has been made against a selected invoice. Are you sure you want to "
                                    "delete these invoices?";
    if (!ConfirmWithTwoButtons(m_view, question, "Delete Invoice", "Delete", "Cancel")) return;
    break;
  }
  LStringList list;
  for (const std::string& number : numbers) list.Add(number.c_str());
  LDeleteInvoicesTask::Parameters parameters;
  parameters.business = &m_business;
  parameters.numbers = &list;
  parameters.listWindow = this;
  LDeleteInvoicesTask task("Deleting invoice", parameters);
  if (!LProgressTask::Run(&task, m_view)) (void)task.Work();
  // Any invoice still on file could not be taken out of the books whole.
  for (const std::string& number : numbers) {
    LInvoiceRecord left;
    if (m_business.m_invoices && left.Load(m_business.m_invoices->Folder(), number.c_str())) {
      LLongString message;
      message.AppendFormat("The invoice %s could not be deleted: its ledger transaction could not be removed.",
                           number.c_str());
      LShowErrorMessage(this, message.c_str());
      break;
    }
  }
  Refill();
}

void LInvoiceListWindow::Find(bool next) {
  static const LListSearchTexts kTexts = {"Find Invoice", "No Invoice Found",
                                          "No more invoices matching '%s' could be found."};
  LFindInList(this, InvoiceListIds::kList, kInvoiceListFindColumns, next, m_search, kTexts);
}

bool LInvoiceListWindow::RunOutputCommand(int command) {
  for (int kind = 0; kind < 3; ++kind) {
    const OutputKind& k = kOutputKinds[kind];
    if (command != k.preview && command != k.print && command != k.email && command != k.fax && command != k.save)
      continue;
    if (!IsCommandEnabled(command)) return true;
    char instructions[260] = {};
    // Every shipping label command asks once for what its labels print.
    if (k.instructions &&
        !LPromptForText(instructions, "Shipping Label", m_view, "Please enter shipping instructions:", "shiplabel",
                        nullptr, "OK"))
      return true;
    const char* given = k.instructions ? instructions : nullptr;
    if (command == k.preview) Preview(kind, given);
    else if (command == k.print) Print(kind, given);
    else if (command == k.email) Email(kind, given);
    else if (command == k.fax) Fax(kind, given);
    else SavePdfs(kind, given);
    return true;
  }
  return false;
}

void LInvoiceListWindow::Preview(int kind, const char* instructions) {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  const OutputKind& k = kOutputKinds[kind];
  LDocumentJob job;
  job.business = &m_business;
  job.number = numbers.front().c_str();
  job.labelInstructions = instructions;
  const bool printed = ShowDocumentPrintPreview(k.output, this, job, false, k.previewKind, false, false);
  LInvoiceRecord invoice;
  if (k.output == LDocumentOutputKind::kInvoice && printed &&
      FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) {
    (void)AppendInvoicePrintLog(invoice, true);
    (void)invoice.Commit();
  }
  Refill();
}

void LInvoiceListWindow::Print(int kind, const char* instructions) {
  const OutputKind& k = kOutputKinds[kind];
  for (const std::string& number : SelectedNumbers()) {
    if (k.output == LDocumentOutputKind::kInvoice) {
      if (!PrintInvoiceWithLog(m_business, number.c_str(), this)) break;
      continue;
    }
    LDocumentJob job;
    job.business = &m_business;
    job.number = number.c_str();
    job.labelInstructions = instructions;
    if (!PrintDocument(k.output, m_business, this, job)) break;
  }
  Refill();
}

namespace {

bool EmailOne(int kind, LProfile& profile, const char* number, const char* instructions, const LEmailRecipient& to,
              LWindow* owner, LShortString& error) {
  switch (kind) {
    case 0: return EmailInvoice(profile, number, to, owner, error);
    case 1: return EmailPackingSlip(profile, number, to, owner, error);
    default: return EmailShippingLabel(profile, number, instructions, to, owner, error);
  }
}

}  // namespace

void LInvoiceListWindow::Email(int kind, const char* instructions) {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  LShortString error;
  if (numbers.size() < 2) {
    LEmailRecipient to;
    to.alwaysAsk = true;
    to.askWhenInvalid = true;
    if (!EmailOne(kind, m_business, numbers.front().c_str(), instructions, to, this, error) && !error.IsEmpty() &&
        kind != 2) {
      LMessageBox box(m_view, error.c_str(), "Failed to Send Email.");
      box.m_style = kLAlertCritical;
      (void)box.Show();
    }
    Refill();
    return;
  }
  LEmailToManyDialog many;
  if (!many.Run(m_view)) return;
  for (const std::string& number : numbers) {
    LEmailRecipient to;
    to.givenAddress = many.oneAddressForAll ? many.address.c_str() : "";
    to.useGiven = many.oneAddressForAll;
    to.alwaysAsk = false;
    to.askWhenInvalid = !many.oneAddressForAll && many.promptWhenMissing;
    // One address for all stops at its first failure; each customer's own address goes on.
    if (!EmailOne(kind, m_business, number.c_str(), instructions, to, this, error) && many.oneAddressForAll) break;
  }
  Refill();
}

void LInvoiceListWindow::Fax(int kind, const char* instructions) {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  LShortString error;
  const char* number = numbers.front().c_str();
  switch (kind) {
    case 0: (void)FaxInvoiceToCustomer(m_business, number, this, error); break;
    case 1: (void)FaxPackingSlipToCustomer(m_business, number, this, error); break;
    default: (void)FaxShippingLabelToCustomer(m_business, number, instructions, this, error); break;
  }
  Refill();
}

void LInvoiceListWindow::SavePdfs(int kind, const char* instructions) {
  const OutputKind& k = kOutputKinds[kind];
  const LListPdfKind pdf = {k.output, k.title, k.folderSection, k.existsKind, k.overwrite, k.overwriteTitle};
  LSaveListedPdfs(this, m_business, pdf, SelectedNumbers(), instructions);
}

void LInvoiceListWindow::PopUpPackingSlipMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  const struct {
    int command;
    const char* title;
  } rows[] = {{InvoiceListIds::kCmdSlipPreview, "Preview Packing Slip"}, {InvoiceListIds::kCmdSlipPrint, "&Print Packing Slip"},
              {InvoiceListIds::kCmdSlipEmail, "&Email Packing Slip"},    {InvoiceListIds::kCmdSlipFax, "&Fax Packing Slip"},
              {InvoiceListIds::kCmdSlipSavePdf, "Save As PDF"}};
  for (const auto& row : rows) {
    menu.AddItem(row.command, row.title);
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

void LInvoiceListWindow::ApplyPayment() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) return;
  if (invoice.IsDraft()) {
    LShowInfoMessage(this, "Payments cannot be applied toward draft invoices.", "Cannot Apply Payment");
    return;
  }
  if (InvoicePaymentStatus(&m_business, invoice) == 1) return;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  LDataRecord record;
  if (!customer.IsEmpty() && !(m_business.m_customers && record.Load(m_business.m_customers->Folder(), customer.c_str()))) {
    LShowErrorMessage(this, "Customer not found. Please create the customer entry before proceeding with payments.");
    return;
  }
  LShortString key;
  if (RunCustomerPaymentDlg(this, m_business, key, customer.c_str(), numbers.front().c_str(), false)) Refill();
}

std::string LInvoiceListWindow::SelectedStatus() {
  const int row = LListViewGetSelectedRow(this, InvoiceListIds::kList);
  char status[260] = {};
  if (row >= 0) (void)LListViewGetItemText(this, InvoiceListIds::kList, row, InvoiceListIds::kColStatus, status);
  return status;
}

void LInvoiceListWindow::ApplyCreditNote() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) return;
  if (InvoicePaymentStatus(&m_business, invoice) == 1) return;
  if (invoice.IsDraft()) {
    LShowInfoMessage(this, "Credit Notes cannot be applied toward draft invoices.", "Cannot Apply Credit Note");
    return;
  }
  invoice.Reset();
  if (OpenApplyCreditNoteWindow(this, m_business, "", numbers.front().c_str())) Refill();
}

void LInvoiceListWindow::CreateCreditNote() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) return;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  invoice.Reset();
  if (!customer.IsEmpty() && !(m_business.m_customers && LRecordExists(m_business.m_customers->Folder(), customer.c_str()))) {
    LShowErrorBox(this, "Customer not found. Please create the customer entry before creating credit notes.",
                  "Cannot Create Credit Note.");
    return;
  }
  LCreditNoteWindowOpening opening;
  opening.number = numbers.front().c_str();
  opening.presetCustomer = customer;
  opening.fromInvoice = true;
  if (ShowCreditNoteWindow(this, m_business, opening)) Refill();
}

void LInvoiceListWindow::ShowLog() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  const LTableHandle* table = m_business.m_invoices.get();
  if (!table || !invoice.Load(table->Folder(), numbers.front().c_str())) table = m_business.m_draftInvoices.get();
  if (table) (void)ShowInvoiceRecordsLog(this, m_business, table->Folder(), numbers.front().c_str());
}

void LInvoiceListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case InvoiceListIds::kCmdNew:
      if (IsCommandEnabled(command)) NewInvoice();
      break;
    case InvoiceListIds::kCmdEdit: EditInvoice(); break;
    case InvoiceListIds::kCmdCopy: CopyInvoice(); break;
    case InvoiceListIds::kCmdDelete:
      if (IsCommandEnabled(command)) DeleteInvoices();
      break;
    case InvoiceListIds::kCmdDoubleClick:
    case InvoiceListIds::kCmdSelect:
      if (!m_mode.select) {
        EditInvoice();
      } else if (TakeSelection()) {
        SendCommandNow(kLCmdCancel, 0);
        return;
      }
      break;
    case InvoiceListIds::kCmdFind: Find(false); break;
    case InvoiceListIds::kCmdFindNext: Find(true); break;
    case InvoiceListIds::kCmdMenu: PopUpMenu(); break;
    case InvoiceListIds::kCmdSelection: ShowTotals(); break;
    case InvoiceListIds::kCmdRefill:
    case InvoiceListIds::kCmdKeyword: Refill(); break;
    case InvoiceListIds::kCmdCustomer:
    case InvoiceListIds::kCmdType:
      StoreFilter(command == InvoiceListIds::kCmdType);
      Refill();
      break;
    case InvoiceListIds::kCmdPeriod: OnPeriodChanged(); break;
    case InvoiceListIds::kCmdStartDate: OnDateChanged(true); break;
    case InvoiceListIds::kCmdEndDate: OnDateChanged(false); break;
    case InvoiceListIds::kCmdSlipMenu: PopUpPackingSlipMenu(); break;
    case InvoiceListIds::kCmdApplyPayment:
      if (IsCommandEnabled(command)) ApplyPayment();
      break;
    case InvoiceListIds::kCmdShowLog:
      if (IsCommandEnabled(command)) ShowLog();
      break;
    case InvoiceListIds::kCmdApplyCredit:
      if (IsCommandEnabled(command)) ApplyCreditNote();
      break;
    case InvoiceListIds::kCmdCreateCredit:
      if (IsCommandEnabled(command)) CreateCreditNote();
      break;
    case InvoiceListIds::kCmdImportCsv:
      if (IsCommandEnabled(command) && RunDocumentCsvImport(m_business, this, LCsvDocumentKind::kInvoice)) Refill();
      break;
    case InvoiceListIds::kCmdExportEdi:
      if (IsCommandEnabled(command)) LExportInvoicesToEdi(m_view, m_business, SelectedNumbers());
      break;
    default:
      if (RunOutputCommand(command)) break;
      LToolbarWindow::OnCommand(command, extraDetail);
      return;
  }
  UpdateCommandStates();
}

void ShowInvoiceList(LWindow* owner, LProfile& profile) {
  LInvoiceListWindow window(profile, LInvoiceListMode{});
  window.Run(owner);
}

std::string SelectInvoiceFromList(LWindow* owner, LProfile& profile, const LInvoiceListMode& mode) {
  LInvoiceListMode picking = mode;
  picking.select = true;
  LInvoiceListWindow window(profile, picking);
  window.Run(owner);
  return window.SelectedNumber();
}
