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
#include "windows/output/list_outputs.h"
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

// The order is the one in which LInvoiceListRowTexts::RowTexts lists its eight texts, so a column
// added, dropped or moved here must be changed there too. The row with the null name ends the
// table.
const LVColDynamicGlobal kInvoiceListColumns[] = {
    {"Date", 13, 0, false, true},       {"Invoice", 10, 0, false}, {"Order", 8, 0, false},   {"Customer", 14, 0, true},
    {"Salesperson", 10, 0, true}, {"Amount ", 12, 1, false}, {"Due", 14, 1, false},    {"Status", 14, 1, false},
    {nullptr, 0, 0, false}};

// Outside select mode CreateTools puts these in front of kOutputTools to form one bar.
// UpdateCommandStates hands both tables to EnableTools.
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

// One table serves the shortcuts, the tool bar, the window menu and the pop-up menu, so a key is
// changed in this one place. Command-C applies a credit note; copying an invoice has no key here.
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
// With only Return and the two find keys, no shortcut of select mode reaches a command that edits,
// deletes or sends an invoice. IsCommandEnabled refuses those commands in that mode as well.
const LShortcutRow kInvoiceListSelectKeys[] = {
    {kLKeyReturn, 0, 0, InvoiceListIds::kCmdSelect},
    {kLKeyCommand | 'F', 0, 0, InvoiceListIds::kCmdFind},
    {kLKeyCommand | 'G', 0, 0, InvoiceListIds::kCmdFindNext},
};
constexpr int kInvoiceListSelectKeyCount = static_cast<int>(sizeof kInvoiceListSelectKeys / sizeof kInvoiceListSelectKeys[0]);

// Rows with -1 come in pairs, a titled one and later an untitled one, around the settings group
// and around the whole menu, and the pairs must stay balanced. UpdateCommandStates passes over
// these and the 0 rows by enabling only commands above 0.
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
    {-1, "Invoice Settings...", -1},
    {InvoiceListIds::kCmdLogo, "Logo", -1},
    {InvoiceListIds::kCmdTemplates, "Templates", -1},
    {-1, nullptr, -1},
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
  // A command may stand in one row of kOutputKinds only, because RunOutputCommand stops at the
  // first row that holds it.
  int preview, print, email, fax, save;  // the commands
  const char* previewKind;               // the preview's title
  const char* title;                     // the PDF title: "%s Invoice" of the company name
  const char* folderSection;             // the settings section of the PDF folder
  const char* existsKind;                // the kind text of DocumentPdfExists; null: the writer asks
  const char* overwrite;                 // the run's one overwrite question, and its title
  const char* overwriteTitle;
  bool instructions;                     // asks for the label's shipping instructions first
};
// The position in this table is the kind number that RunOutputCommand hands on. EmailOne, Email
// and Fax test the bare number: 0 is the invoice, 1 the packing slip, and what is left the
// shipping label. Reordering the rows without changing those methods would send the wrong
// document.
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

// Indexed by the value of InvoicePaymentStatus, 0 to 3. IsCommandEnabled compares the shown text
// with "Paid", so rewording that entry alone would turn Apply Payment and Apply Credit Note on for
// paid invoices and Create Credit Note off.
const char* const kStatusTexts[] = {"Not Paid", "Paid", "Partially Paid", "Closed"};

// The searched columns of Find and Find Next: date, number, order, customer and salesperson.
const int kInvoiceListFindColumns[] = {InvoiceListIds::kColDate, InvoiceListIds::kColNumber, InvoiceListIds::kColOrder, InvoiceListIds::kColCustomer, InvoiceListIds::kColSalesPerson, -1};

// This record is what makes the shared document list window an invoice list: settings names,
// control IDs, commands and message texts. The values are given by position, so a member inserted
// in the middle of LDocumentListKind shifts those after it, and neighbouring texts or IDs could
// change places without a compile error.
const LDocumentListKind kInvoiceList = {
    "Invoices", "InvoiceList", 140, 135, "invoiceslist", "invoicesselectlist", "InvoiceListColumnWidths", "InvoiceList",
    "Customer", "Customer:", "Keyword:", "Display Invoices:",
    {InvoiceListIds::kList, InvoiceListIds::kPeriodLabel, InvoiceListIds::kPeriod, InvoiceListIds::kStartLabel,
     InvoiceListIds::kStart, InvoiceListIds::kEndLabel, InvoiceListIds::kEnd, InvoiceListIds::kCustomerLabel,
     InvoiceListIds::kCustomer, InvoiceListIds::kKeywordLabel, InvoiceListIds::kKeyword, InvoiceListIds::kTypeLabel,
     InvoiceListIds::kType},
    {InvoiceListIds::kCmdSelect, InvoiceListIds::kCmdDoubleClick, InvoiceListIds::kCmdFind, InvoiceListIds::kCmdFindNext,
     InvoiceListIds::kCmdMenu, InvoiceListIds::kCmdSelection, InvoiceListIds::kCmdRefill, InvoiceListIds::kCmdPeriod,
     InvoiceListIds::kCmdStartDate, InvoiceListIds::kCmdEndDate, InvoiceListIds::kCmdCustomer, InvoiceListIds::kCmdKeyword,
     InvoiceListIds::kCmdType},
    InvoiceListIds::kColNumber, InvoiceListIds::kColAmount, kInvoiceListFindColumns,
    {"Find Invoice", "No Invoice Found", "No more invoices matching '%s' could be found."},
    "%d Invoices. Total %s", "Selected %d Invoices. Total %s", "Please select an invoice", false, true, false};

// Null until LSetInvoiceListOptionsOpener is called. IsCommandEnabled keeps Logo and Templates off
// while it is null, and RunCommand relies on that test before it calls through the pointer.
void (*g_invoiceListOptions)(LProfile& profile, LWindow* owner, unsigned page) = nullptr;

// What the keyword is looked for in beside the customer, the number and the lines.
const char* const kInvoiceKeywordFields[] = {"SalesPerson", "OrderNumber", "Date", nullptr};

}  // namespace

// The opener is shared by all invoice list windows: a later call replaces the earlier one, and
// null turns Logo and Templates off again.
void LSetInvoiceListOptionsOpener(void (*opener)(LProfile& profile, LWindow* owner, unsigned page)) {
  g_invoiceListOptions = opener;
}

// The base class is built before the members, so it has read select, displayType and typeFixed by
// the time mode is moved into m_mode. After that move the parameter must not be read again; the
// body uses members only.
LInvoiceListWindow::LInvoiceListWindow(LProfile& profile, LInvoiceListMode mode)
    : LDocumentListWindow(profile, kInvoiceList, mode.select, mode.displayType, mode.typeFixed),
      m_mode(std::move(mode)),
      m_sorter(&profile.m_regional, profile.m_dateOrder, InvoiceListIds::kColDate) {
  // Invoice and order numbers are registered with the sorter in the same way as the two money
  // columns, and the date in its own way. A new column of figures or dates has to be registered
  // here too.
  for (int column : {InvoiceListIds::kColNumber, InvoiceListIds::kColOrder, InvoiceListIds::kColAmount, InvoiceListIds::kColDue}) m_sorter.AddAmountColumn(column);
  m_sorter.AddDateColumn(InvoiceListIds::kColDate);
}

LInvoiceListWindow::~LInvoiceListWindow() = default;

const LVColDynamicGlobal* LInvoiceListWindow::Columns() const { return kInvoiceListColumns; }

// Select mode gets one tool, three shortcuts and no window menu. Otherwise the two tool tables are
// joined into one bar, and the window menu is built with the same shortcut table.
void LInvoiceListWindow::CreateTools() {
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
    // The drop-down is given the button's own command, so RunCommand answers either of them with
    // PopUpPackingSlipMenu.
    m_toolBar.SetDropDownCommand(InvoiceListIds::kCmdSlipMenu, InvoiceListIds::kCmdSlipMenu);
    SetWindowMenu(kInvoiceListWindowMenu, LCountOf(kInvoiceListWindowMenu), kInvoiceListKeys, kInvoiceListKeyCount);
  }
}

// Both folders are watched whichever type is shown, since drafts and invoices can each be listed
// here. A business without one of the tables gives null in its place.
void LInvoiceListWindow::Opened() {
  WatchTables({m_business.m_invoices ? m_business.m_invoices->Folder() : nullptr,
               m_business.m_draftInvoices ? m_business.m_draftInvoices->Folder() : nullptr});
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

  // Parses the stored text of one row into a temporary record and derives the eight cells from it.
  // A row past the end, or a text that cannot be parsed, returns early and leaves texts as the
  // caller passed it.
  void RowTexts(uint64_t row, std::vector<std::string>& texts) override {
    if (row >= m_rows.size()) return;
    LInvoiceRecord invoice;
    if (!LParseRecordText(m_rows[row].Text(), &invoice)) return;
    // The parsed text is given its key separately. This comes before the payment calls below,
    // which receive the record and no number of their own.
    invoice.SetKeys(m_rows[row].Key().c_str(), m_rows[row].Key().c_str());
    LShortString date, order, who, salesPerson, due;
    invoice.GetString("Date", "", date);
    invoice.GetString("Customer", "", who);
    invoice.GetString("OrderNumber", "", order);
    invoice.GetString("SalesPerson", "", salesPerson);
    const int64_t total = invoice.GetInt64("Total", 0);
    std::string amount;
    FormatTotal(m_rows[row], amount);
    // A draft has no payment looked up and leaves Due empty. For an invoice only a rest above zero
    // is shown: a total of 10000 with 4000 paid formats 6000, while 10000 or more paid leaves the
    // cell empty.
    if (!invoice.IsDraft()) {
      const int64_t paid = InvoiceAmountPaid(&m_business, invoice);
      if (paid < total) m_business.FormatMoney(total - paid, due, " ");
    }
    // The range test in the next statement keeps a status outside 0 to 3 from indexing past
    // kStatusTexts; such a row reads "Unknown".
    const int status = InvoicePaymentStatus(&m_business, invoice);
    texts = {date.c_str(),   m_rows[row].Key(), order.c_str(), who.c_str(), salesPerson.c_str(), amount,
             due.c_str(), status >= 0 && status <= 3 ? kStatusTexts[status] : "Unknown"};
  }
};

// Chooses the tables by the type shown, reads their figures, and lets TakeFigures filter them into
// one row source. The source goes to the list as a shared pointer because the list asks it for
// texts after this method has returned.
void LInvoiceListWindow::FillRows() {
  const int type = TypeShown();
  auto rows = std::make_shared<LInvoiceListRowTexts>(m_business);
  // The rows are sorted by date below: each row's key is worked out as it is taken.
  rows->KeepSortKeys(InvoiceListIds::kColDate, &m_sorter);
  // Type 0 leaves out the drafts and type 1 the invoices, so another value, such as 2, takes both.
  // A table that is left out or absent gives a null folder, and the steps below then skip it.
  const char* invoices = type != 1 && m_business.m_invoices ? m_business.m_invoices->Folder() : nullptr;
  const char* drafts = type != 0 && m_business.m_draftInvoices ? m_business.m_draftInvoices->Folder() : nullptr;
  const auto invoiceFigures = invoices ? ReadFigures(invoices) : nullptr;
  const auto draftFigures = drafts ? ReadFigures(drafts) : nullptr;
  // The figures are held by the row source before any row is taken from them: the pointers here
  // are locals and end with this method, while the list goes on reading the rows.
  if (invoiceFigures) rows->Hold(invoiceFigures);
  if (draftFigures) rows->Hold(draftFigures);
  // The count announced is taken before filtering, so it is an upper limit: 300 invoices and 20
  // drafts announce 320 rows even when the filters keep 50.
  rows->AddBesideListMemory((invoiceFigures ? invoiceFigures->size() : 0) + (draftFigures ? draftFigures->size() : 0), [&] {
    if (invoiceFigures) TakeFigures(*invoiceFigures, invoices, false, *rows);
    if (draftFigures) TakeFigures(*draftFigures, drafts, true, *rows);
  });
  // Count is read after the filtering above, so the list is given the number of rows kept and not
  // the number announced.
  LListViewAddSourceRows(this, InvoiceListIds::kList, rows, rows->Count());
}

// Sorts by the date column, the one whose keys FillRows had worked out while taking the rows. A
// change of the first sort column has to be made in both places.
void LInvoiceListWindow::SortRows() { LListViewSortByColumn(this, InvoiceListIds::kList, InvoiceListIds::kColDate, false); }

// Called once for each table on the same row source, so m_total and m_rows add up invoices and
// drafts together. Neither is cleared here or in FillRows. The excluded key and the filters are
// tested first, and the keyword, which may need the record itself, only on entries that passed
// them.
void LInvoiceListWindow::TakeFigures(const LFigureList& figures, const char* folder, bool drafts, LInvoiceListRowTexts& rows) {
  const Filters filters = CurrentFilters();
  const std::string keyword = Keyword();
  LLongString value;
  LInvoiceRecord invoice;
  for (const LDocumentFigures& entry : figures) {
    // Leaves out the one invoice the caller does not want offered; an empty excluded hides
    // nothing.
    if (!m_mode.excluded.empty() && entry.key == m_mode.excluded) continue;
    if (!TakesFigures(filters, entry, drafts, value)) continue;
    if (!keyword.empty()) {
      // The record is reused through the whole loop, so what an earlier entry left in it is
      // cleared before the keyword test may fill it again.
      invoice.Reset();
      if (!TakesKeyword(keyword, folder, entry, kInvoiceKeywordFields, invoice)) continue;
    }
    // Add returns the amount of the row it took, so the total covers just the entries that passed
    // the tests above.
    m_total += rows.Add(entry);
    ++m_rows;
  }
}

// The one rule for whether a command may run: the tool bar, the menus and RunCommand all ask here.
// Every command named in this switch is refused in select mode; those not named, such as Select
// and Find, are decided by the base class.
bool LInvoiceListWindow::IsCommandEnabled(int command) {
  const int selected = LListViewGetSelectedCount(this, InvoiceListIds::kList);
  switch (command) {
    case InvoiceListIds::kCmdNew: return !m_mode.select;
    case InvoiceListIds::kCmdEdit:
    case InvoiceListIds::kCmdCopy: return !m_mode.select && selected == 1;
    case InvoiceListIds::kCmdDelete: return !m_mode.select && selected > 0;
    case InvoiceListIds::kCmdPreview:
    case InvoiceListIds::kCmdSlipPreview:
    case InvoiceListIds::kCmdSlipFax:
    case InvoiceListIds::kCmdLabelPreview:
    case InvoiceListIds::kCmdLabelFax:
    case InvoiceListIds::kCmdShowLog: return !m_mode.select && selected == 1;
    case InvoiceListIds::kCmdApplyPayment:
    // Only the text "Paid" shuts these two out, so drafts and closed invoices pass this test.
    // ApplyPayment and ApplyCreditNote therefore look at the record again and turn drafts away
    // with a message.
    case InvoiceListIds::kCmdApplyCredit: return !m_mode.select && selected == 1 && SelectedCell(InvoiceListIds::kColStatus) != "Paid";
    case InvoiceListIds::kCmdCreateCredit: return !m_mode.select && selected == 1 && SelectedCell(InvoiceListIds::kColStatus) == "Paid";
    case InvoiceListIds::kCmdImportCsv: return !m_mode.select;
    case InvoiceListIds::kCmdLogo:
    case InvoiceListIds::kCmdTemplates: return !m_mode.select && g_invoiceListOptions != nullptr;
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
    default: return LDocumentListWindow::IsCommandEnabled(command);
  }
}

void LInvoiceListWindow::UpdateCommandStates() {
  // The enabled tests count the selection of the list, so nothing is done until both the view and
  // the list exist.
  if (!m_view || !LFindListView(this, InvoiceListIds::kList)) return;
  EnableTools(kInvoiceListTools, LCountOf(kInvoiceListTools));
  EnableTools(kOutputTools, LCountOf(kOutputTools));
  EnableTools(kInvoiceListSelectTools, LCountOf(kInvoiceListSelectTools));
  // CreateTools gives select mode no window menu, so there are no menu items to enable then.
  if (!m_mode.select)
    for (const LMenuTableRow& row : kInvoiceListWindowMenu)
      if (row.command > 0) EnableWindowMenuItem(row.command, IsCommandEnabled(row.command));
  LDocumentListWindow::UpdateCommandStates();
}

// Builds the menu afresh at each call, so its items follow the mode and the selection of that
// moment. Select mode offers choosing and finding only.
void LInvoiceListWindow::PopUpMenu() {
  LMenu menu;
  LMenu::Create(&menu, this, "");
  auto add = [&](int command, const char* title) { AddMenuItem(menu, command, title, kInvoiceListKeys, kInvoiceListKeyCount); };
  if (m_mode.select) {
    add(InvoiceListIds::kCmdSelect, "&Select Invoice");
  } else {
    add(InvoiceListIds::kCmdNew, "&New Invoice");
    add(InvoiceListIds::kCmdDelete, "Delete Invoice(s)");
    add(InvoiceListIds::kCmdEdit, "Edit Invoice");
    add(InvoiceListIds::kCmdCopy, "Copy Invoice");
    // With nothing selected, the credit note line is left out of the menu altogether.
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

// Makes no enabled test of its own; RunCommand has made it before calling. The empty number and
// customer open the window without an existing invoice.
void LInvoiceListWindow::NewInvoice() {
  (void)ShowInvoiceWindow(this, m_business, "", "", kLInvoiceWindowPlain);
  // Whatever the window did, what it saved is listed.
  Refill();
}

// Tests the command itself because RunCommand calls it without doing so. The test also proves that
// exactly one row is selected, so the first number is the whole choice.
void LInvoiceListWindow::EditInvoice() {
  if (!IsCommandEnabled(InvoiceListIds::kCmdEdit)) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  if (ShowInvoiceWindow(this, m_business, numbers.front().c_str(), "", kLInvoiceWindowPlain)) Refill();
}

// Passes the number of the source invoice together with the customer as the selected row shows it,
// so no record is loaded here. Like EditInvoice it makes its own enabled test, and it refills only
// when the window answers true.
void LInvoiceListWindow::CopyInvoice() {
  if (!IsCommandEnabled(InvoiceListIds::kCmdCopy)) return;
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  std::string customer;
  const int row = LListViewGetSelectedRow(this, InvoiceListIds::kList);
  customer = LListViewItemText(this, InvoiceListIds::kList, row, InvoiceListIds::kColCustomer);
  if (ShowInvoiceWindow(this, m_business, numbers.front().c_str(), customer.c_str(), kLInvoiceWindowCopy)) Refill();
}

// Asks first, then deletes, then checks what is still on file. The numbers are read once before
// the first question, so the invoices asked about are the ones deleted. A Cancel at either
// question returns before anything is deleted.
void LInvoiceListWindow::DeleteInvoices() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  const int n = static_cast<int>(numbers.size());
  LShortString showAgain;
  (void)LGetSetting("Settings", "DeleteInvoiceShowAgain", "", &showAgain);
  // An empty or "0" setting means the question is asked, and dontAsk then takes the state of the
  // check box. With another value the question is skipped and dontAsk stays true, so a stored "1"
  // is simply written again.
  bool dontAsk = true;
  if (showAgain.IsEmpty() || showAgain == "0") {
    dontAsk = false;
    LShortString text;
    if (n == 1)
      text = "Are you sure you want to delete the selected invoice?";
    else
      LFormatShortText(text, "Are you sure you want to delete the selected %d invoices?", n);
    // Cancel returns before the setting is written, so a ticked check box counts only together
    // with Delete.
    if (!AskWithTwoButtonsAndCheckBox(m_view, text.c_str(), n == 1 ? "Delete Invoice" : "Delete Invoices",
                                      "Don't show this again", &dontAsk, "Delete", "Cancel"))
      return;
  }
  (void)LSetCurrentUserSetting("Settings", "DeleteInvoiceShowAgain", dontAsk ? "1" : "0");
  // A payment made against one of them is asked about once.
  for (const std::string& number : numbers) {
    // This question is asked even when the first one was switched off. Refusing it drops the whole
    // deletion, not just the partly paid invoice: with five selected and one of them partly paid,
    // all five stay.
    if (!IsInvoicePaidInPart(m_business, number.c_str())) continue;
    const char* question = n == 1 ? "A payment has been made against this invoice. Are you sure you want to delete it?"
                                  : "A payment has been made against a selected invoice. Are you sure you want to "
                                    "delete these invoices?";
    if (!ConfirmWithTwoButtons(m_view, question, "Delete Invoice", "Delete", "Cancel")) return;
    break;
  }
  // The task keeps only a pointer to this list, so the list is declared before the task and has to
  // live until the work has ended.
  LStringList list;
  for (const std::string& number : numbers) list.Add(number.c_str());
  LDeleteInvoicesTask::Parameters parameters;
  parameters.business = &m_business;
  parameters.numbers = &list;
  parameters.listWindow = this;
  LDeleteInvoicesTask task("Deleting invoice", parameters);
  // When Run answers false, the work is done by a direct call instead. Its return value tells
  // nothing, as Work is always true; failures are found by the loop below.
  if (!LProgressTask::Run(&task, m_view)) (void)task.Work();
  // Any invoice still on file could not be taken out of the books whole.
  for (const std::string& number : numbers) {
    LInvoiceRecord left;
    // Looks in the invoice table only, so a draft left behind is not reported. The first invoice
    // found ends the loop: if three remain, one message names one of them.
    if (m_business.m_invoices && left.Load(m_business.m_invoices->Folder(), number.c_str())) {
      LLongString message;
      message.AppendFormat("The invoice %s could not be deleted: its ledger transaction could not be removed.",
                           number.c_str());
      LShowErrorMessage(this, message.c_str());
      break;
    }
  }
  // Reached after a failure too, since other invoices of the selection may have been deleted.
  Refill();
}

// Finds the table row that holds the command and runs the matching output with that row's position
// as the kind. True means the command belongs to this table, even when it was disabled or its
// prompt was cancelled; false means that no row has it.
bool LInvoiceListWindow::RunOutputCommand(int command) {
  for (int kind = 0; kind < 3; ++kind) {
    const OutputKind& k = kOutputKinds[kind];
    if (command != k.preview && command != k.print && command != k.email && command != k.fax && command != k.save)
      continue;
    // Tested before the prompt, so a disabled label command asks for no instructions.
    if (!IsCommandEnabled(command)) return true;
    std::string instructions;
    // Every shipping label command asks once for what its labels print.
    if (k.instructions &&
        !LPromptForText(&instructions, "Shipping Label", m_view, "Please enter shipping instructions:", "shiplabel",
                        nullptr, "OK"))
      return true;
    // Null says that this kind takes no instructions, which differs from an empty text entered for
    // a label. The pointer leads into the local string and is good only until this method returns.
    const char* given = k.instructions ? instructions.c_str() : nullptr;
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
  // Only an invoice that was really printed from the preview gets a log entry; slips and labels
  // get none. The record is looked up after the preview has closed, so the entry is added to its
  // present state, and Commit then writes it.
  if (k.output == LDocumentOutputKind::kInvoice && printed &&
      FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) {
    (void)AppendInvoicePrintLog(invoice, true);
    (void)invoice.Commit();
  }
  Refill();
}

// Invoices go one at a time, and the first false answer ends the run: if the second of three
// fails, the third is not printed. Slips and labels are handed over as one list.
void LInvoiceListWindow::Print(int kind, const char* instructions) {
  const OutputKind& k = kOutputKinds[kind];
  if (k.output == LDocumentOutputKind::kInvoice) {
    // An invoice printed is written in its log.
    for (const std::string& number : SelectedNumbers())
      if (!PrintInvoiceWithLog(m_business, number.c_str(), this)) break;
  } else {
    LPrintListed(k.output, m_business, this, SelectedNumbers(), instructions);
  }
  Refill();
}

namespace {

// The instructions reach the shipping label only. A fourth row in kOutputKinds would fall into the
// default branch and be mailed as a label until it is given a case of its own.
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
  LListEmail email;
  // The callback refers to the locals and parameters of this call, so it must not be kept beyond
  // the return of LEmailListed.
  email.send = [&](const char* number, const LEmailRecipient& to, LShortString& error) {
    return EmailOne(kind, m_business, number, instructions, to, this, error);
  };
  // A shipping label's failure is said by its own sending.
  email.showsSingleFailure = kind != 2;
  LEmailListed(this, SelectedNumbers(), email);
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

// Repacks the row of kOutputKinds into the form the shared PDF writer takes. For packing slips the
// last three values are null together. This is the one output command that does not refill the
// list.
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
    // Each item is tested alone because the slips differ in how many invoices they take: with
    // three selected, Print, Email and Save stay on while Preview and Fax are off.
    menu.EnableItem(row.command, IsCommandEnabled(row.command));
  }
  LMenu::PopUpAtMouse(this, &menu, false);
}

// Goes by the record and not by the row's text that RunCommand tested: the invoice must be found,
// be no draft and not be fully paid, and its customer must be on file. Only then does the payment
// window open.
void LInvoiceListWindow::ApplyPayment() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) return;
  if (invoice.IsDraft()) {
    LShowInfoMessage(this, "Payments cannot be applied toward draft invoices.", "Cannot Apply Payment");
    return;
  }
  // Status 1 is the "Paid" entry of kStatusTexts. Such an invoice ends the command without a
  // message.
  if (InvoicePaymentStatus(&m_business, invoice) == 1) return;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  LDataRecord record;
  // An invoice without a customer name passes. A name must load from the customer table, and if
  // the business has no such table, every name counts as missing.
  if (!customer.IsEmpty() && !(m_business.m_customers && record.Load(m_business.m_customers->Folder(), customer.c_str()))) {
    LShowErrorMessage(this, "Customer not found. Please create the customer entry before proceeding with payments.");
    return;
  }
  LShortString key;
  if (RunCustomerPaymentDlg(this, m_business, key, customer.c_str(), numbers.front().c_str(), false)) Refill();
}

// Makes the same draft and payment tests as ApplyPayment, but with the payment status first and
// with no look at the customer record.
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
  // Nothing more is read from the record, so it is emptied before the window opens and no earlier
  // copy of the invoice is held meanwhile.
  invoice.Reset();
  if (OpenApplyCreditNoteWindow(this, m_business, "", numbers.front().c_str())) Refill();
}

// Does not test the payment status itself: that only a paid invoice gets here rests on the enabled
// test in RunCommand. A caller that bypassed it would open the window for an unpaid one.
void LInvoiceListWindow::CreateCreditNote() {
  const std::vector<std::string> numbers = SelectedNumbers();
  if (numbers.size() != 1) return;
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&m_business, &invoice, numbers.front().c_str())) return;
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  // The customer name has been copied out by now; emptying the record any earlier would lose it.
  invoice.Reset();
  // Only the existence of the customer matters here, so the record is not loaded as it is in
  // ApplyPayment. An empty name passes.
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
  // The load serves only to tell which table the number belongs to. If it is not among the
  // invoices, the drafts table is taken without a further test, and with neither table nothing is
  // shown.
  if (!table || !invoice.Load(table->Folder(), numbers.front().c_str())) table = m_business.m_draftInvoices.get();
  if (table) (void)ShowInvoiceRecordsLog(this, m_business, table->Folder(), numbers.front().c_str());
}

// True means the command was dealt with, also when it was disabled and nothing happened. Most
// branches use the enabled answer taken at the top; Edit and Copy make the test themselves, and
// the output commands are left to RunOutputCommand, whose answer is passed on.
bool LInvoiceListWindow::RunCommand(int command) {
  const bool enabled = IsCommandEnabled(command);
  switch (command) {
    case InvoiceListIds::kCmdNew:
      if (enabled) NewInvoice();
      return true;
    case InvoiceListIds::kCmdEdit: EditInvoice(); return true;
    case InvoiceListIds::kCmdCopy: CopyInvoice(); return true;
    case InvoiceListIds::kCmdDelete:
      if (enabled) DeleteInvoices();
      return true;
    case InvoiceListIds::kCmdSlipMenu: PopUpPackingSlipMenu(); return true;
    case InvoiceListIds::kCmdApplyPayment:
      if (enabled) ApplyPayment();
      return true;
    case InvoiceListIds::kCmdShowLog:
      if (enabled) ShowLog();
      return true;
    case InvoiceListIds::kCmdApplyCredit:
      if (enabled) ApplyCreditNote();
      return true;
    case InvoiceListIds::kCmdCreateCredit:
      if (enabled) CreateCreditNote();
      return true;
    case InvoiceListIds::kCmdImportCsv:
      // The enabled test comes first, so a disabled command never opens the import, and the list
      // is refilled only when the import answers true.
      if (enabled && RunDocumentCsvImport(m_business, this, LDocumentKind::kInvoice)) Refill();
      return true;
    case InvoiceListIds::kCmdExportEdi:
      if (enabled) LExportInvoicesToEdi(m_view, m_business, SelectedNumbers());
      return true;
    case InvoiceListIds::kCmdLogo:
    case InvoiceListIds::kCmdTemplates:
      if (!enabled) return true;
      // Logo asks for page 0 and Templates for page 6, so renumbering the pages of the options
      // window must be followed here.
      g_invoiceListOptions(m_business, this, command == InvoiceListIds::kCmdLogo ? 0 : 6);
      Refill();
      return true;
    default: return RunOutputCommand(command);
  }
}

// The window is a local object, so Run has to last until the window is closed.
void ShowInvoiceList(LWindow* owner, LProfile& profile) {
  LInvoiceListWindow window(profile, LInvoiceListMode{});
  window.Run(owner);
}

// Works on a copy of the mode, so the caller's own stays as it was, and switches select on
// whatever was passed. The chosen number is read after Run has returned, while the window object
// still exists.
std::string SelectInvoiceFromList(LWindow* owner, LProfile& profile, const LInvoiceListMode& mode) {
  LInvoiceListMode picking = mode;
  picking.select = true;
  LInvoiceListWindow window(profile, picking);
  window.Run(owner);
  return window.SelectedNumber();
}
