// The credit note pages: the list with its rows, the period form, then the edit page (construction,
// the opening with its working draft, the form, the submit with the application, Cancel).
#include "web/pages/sales_credit_notes.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/payment_links.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/tax_engine.h"
#include "business/documents/credit_notes.h"
#include "business/records/record_keys.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/string_map.h"
#include "web/pages/document_form.h"
#include "web/pages/item_table.h"
#include "web/pages/list_filters.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/pages/sales_common.h"
#include "web/pages/session_drafts.h"
#include "web/server/form_fields.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Serves the credit note list and the form that edits one note. The list picks the tables for its
// tab, tries to sort from kept figures so that just the shown page is read in full, and falls back
// to reading the notes one by one. The form never edits a stored note directly: BuildForm puts its
// content into a working draft, and the session remembers that draft together with "oldid", the
// note being edited. OnSubmit reads both to decide which number to save under, so they must be set
// together and cleared only after a successful save.
std::string ListAddress(const char* type) {
  LLongString address;
  address.AppendFormat("creditnotelist?type=%U", *type ? type : "recorded");
  return address.c_str();
}

// ---- The list ----

constexpr LStandardTopLinks kSalesCreditNotesListLinks("help/creditnoteslistweb.html");

// The positions here are the column numbers used elsewhere: AddFigureRows, NoteSortKey and AddRow
// count Date as 0 and Unapplied as 6, and the link columns follow from 7. Moving a column means
// changing all three.
const LWebColumnSpec kSalesCreditNotesDesktopColumns[] = {
    {"Date", 12, 0, true, nullptr},       {"Credit Note", 8, 0, true, nullptr}, {"Invoice", 8, 0, true, nullptr},
    {"Customer", 16, 0, true, nullptr},   {"Salesperson", 8, 0, true, nullptr}, {"Amount", 14, 2, true, nullptr},
    {"Unapplied", 14, 2, true, nullptr},  {"Edit", 2, 1, false, nullptr},       {"PDF", 2, 1, false, nullptr},
    {nullptr, 0, 0, false, nullptr}};

// The constructor settles the tab; WriteBody then sets the viewer and phone flags and the tax
// settings before any row is made, because NoteSortKey and AddRow read them from the members.
class CreditNoteListPage : public LWebListPage {
 public:
  explicit CreditNoteListPage(LWebRequest& request) : LWebListPage(request, "Credit Notes List") {
    AddTopLinks(kSalesCreditNotesListLinks);
    m_type = LDocumentListType(m_request);
    static const char* const kCaptions[] = {"Display Recorded", "Display Draft", "Display All"};
    m_views.Set("creditnotelist", m_type, kCaptions);
    SetTabs(m_views.Entries());
  }


  void WriteBody() override {
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    LListFilter filter = LReadListFilter(m_request, profile, "CreditNoteList");
    // Has to come before the rows are gathered, since it changes the filter that both ways of
    // listing consult.
    LTakeSavedDocument(m_request, "creditnotelist", filter);
    m_viewer = LIsWebViewer(m_request);
    m_mobile = LIsMobileBrowser(m_request);
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    table.SetColumns(kSalesCreditNotesDesktopColumns);
    // AddRow adds its delete cell under the same viewer test. The two conditions must stay equal,
    // or the rows and the headings differ in their number of cells.
    if (!m_viewer) table.AddColumn("Delete", 2, 1, false);
    table.SetPhoneColumns({"Date", "Credit Note", "Customer", "Amount"});

    WriteScripts();
    m_request.Printf("<input name=%s type=hidden value=\"%A\">", "type", m_type.c_str());
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"5\" cellspacing=\"0\"><tr><td>");
    LWriteListFilterBar(*this, profile, filter, true, "creditnotelist", false);
    m_request.Printf("&nbsp;&nbsp;&nbsp;");
    WriteFilterButton(kLListUpdateControl, "Update", "data-onclick=\"doUpdate(true);\"");
    if (!m_viewer) {
      LLongString address;
      address.AppendFormat("creditnoteprop?onok=creditnotelist&oncancel=creditnotelist&type=%U&dialogtype=creditnote",
                           m_type.c_str());
      m_request.Printf("&nbsp;&nbsp;&nbsp;");
      LWriteAddButtonForm(m_request, address.c_str(), "Add New Credit Note");
    }
    m_request.Printf("</td></tr></table>");

    LReadTaxSettings(profile, m_taxes);
    // The "all" tab takes both tables, recorded notes before drafts; the other tabs take one.
    std::vector<const char*> folders;
    if (m_type == "recorded" || m_type == "all") folders.push_back(profile.m_creditNotes->Folder());
    if (m_type == "draft" || m_type == "all") {
      // Working drafts whose session is gone (expired, or lost with a crash) go first.
      if (m_request.Server() && m_request.Server()->Sessions())
        (void)LSweepAbandonedWorkingDrafts(profile, m_request.Server()->Sessions()->Folder());
      folders.push_back(profile.m_draftCreditNotes->Folder());
    }
    // A false result promises that no row was added, so reading the notes afterwards cannot list
    // one twice. A true result with no rows is a valid empty list and does not start the slow way.
    if (!AddFigureRows(profile, table, filter, folders))
      for (const char* folder : folders) AddRows(profile, table, filter, folder);
    LWriteListTable(*this, table);
  }

 private:
  // A listed note: its table and key, and the sort key of its cell at the sort column.
  struct ListedNote {
    const char* folder;
    // Points into a figure list held by the kept vector of AddFigureRows, so that vector must live
    // as long as the listed notes do.
    const std::string* key;
    // Moved out into the separate key vector before sorting, so it is not to be read after that.
    std::string sortKey;
  };

  // The notes the filter lists, of every table of folders, in the order AddRows adds them, from
  // the figures their look-up tables keep; ordered by the sort keys their cells would have, so that
  // only the notes of the page shown are read and made rows. False, nothing added, for a column of
  // links or when a table's look-up table cannot be used: the caller then reads every note.
  bool AddFigureRows(LProfile& profile, LWebTable& table, const LListFilter& filter,
                     const std::vector<const char*>& folders) {
    const int64_t column = table.SortColumn();
    // NoteSortKey can make keys for columns 0 to 6 only; 7 and up are the link columns.
    if (column < 0 || column > 6) return false;
    std::vector<std::shared_ptr<const LFigureList>> kept;
    std::vector<ListedNote> listed;
    LCreditNoteRecord note;
    LDocumentListRow shown;
    for (const char* folder : folders) {
      kept.push_back(LReadKeptListFigures(folder));
      // Rows are added only after every folder has been gone through, so giving up here, even at
      // the second folder, leaves the table untouched.
      if (!kept.back()) return false;
      // A note shown only because a form just saved it, not of the filter's customer, comes last,
      // as AddRows adds it after the customer's.
      std::vector<ListedNote> last;
      for (const LDocumentFigures* entry : LFiguresInKeyOrder(*kept.back())) {
        if (!LParseListedRecord(*entry, note) || LIsWorkingDraft(note)) continue;
        LReadDocumentListFilterFields(note, shown);
        if (!LListFilterTakes(filter, entry->key.c_str(), shown.date.c_str(), shown.customer.c_str())) continue;
        // A note without InvoiceAmounts (of an older book, or recorded without invoices) has its
        // spread made and kept at its first showing, as AddRow makes it.
        int64_t applied = 0;
        if (!note.HasField("InvoiceAmounts")) {
          LCreditNoteRecord stored;
          // The figures lack what the spread is worked out from, so the full record is loaded. Its
          // fields are then copied into note, so that the sort key is made from the completed
          // record. A note that can no longer be loaded is left out.
          if (!stored.Load(folder, entry->key.c_str())) continue;
          applied = SumAppliedAmounts(profile, stored);
          note.CopyFields(stored);
        } else if (column == 6) {
          // Reading the amounts is worth its cost only when sorting by Unapplied; for the other
          // columns applied stays 0 and NoteSortKey does not use it.
          LLongString amounts;
          note.GetLongString("InvoiceAmounts", "", amounts);
          applied = SumAmountList(amounts.c_str());
        }
        // Names are compared without regard to case. With the filter "abc", a note of "ABC" goes
        // into listed, while a just saved note of "xyz" that the filter lets through goes into
        // last. Without a customer filter nothing goes into last.
        const bool customers = !filter.customer.empty() && strcasecmp(filter.customer.c_str(), shown.customer.c_str()) == 0;
        (filter.customer.empty() || customers ? listed : last)
            .push_back({folder, &entry->key, NoteSortKey(note, column, applied)});
      }
      // Done once per folder and not after all of them, because AddRows also finishes one table
      // before the next; otherwise notes with equal keys could come out in another order.
      for (ListedNote& moved : last) listed.push_back(std::move(moved));
    }
    std::vector<std::string> keys;
    keys.reserve(listed.size());
    for (ListedNote& entry : listed) keys.push_back(std::move(entry.sortKey));
    // The indexes returned apply to keys and listed alike, which have the same order and length.
    // The second argument asks for numeric sorting except for Customer and Salesperson, and must
    // agree with the AddNumericSortColumn calls in AddRow.
    for (size_t i : table.ShownPageOrder(keys, column != 3 && column != 4)) {
      // The figures and the records are read at different moments, so a note that cannot be read
      // now is skipped and the page is one row shorter.
      if (!LReadKeptRecord(listed[i].folder, listed[i].key->c_str(), &note)) continue;
      LReadDocumentListRow(note, shown);
      AddRow(profile, table, note, shown);
    }
    return true;
  }

  // The sort key of the note's cell at column (0 to 6), as AddRow makes the cell; applied is the
  // sum of its applied amounts (read for column 6 alone).
  std::string NoteSortKey(const LCreditNoteRecord& note, int64_t column, int64_t applied) const {
    const char* key = note.Key();
    LLongString text;
    LShortString field;  // as the row reads it
    switch (column) {
      case 0:
        // The cell is built just for its key, with an empty text, so that the key has the form the
        // real cell in AddRow gets.
        note.GetString("Date", "", field);
        return LWebTableCell(field.c_str(), "").key;
      case 1:
        // A phone's link, a draft's digits after "DFT", else the number itself.
        if (!m_mobile && strncmp(key, "DFT", 3) == 0 && strlen(key) > 3) {
          // A throwaway row turns the number into a key, so the key's form is decided in one
          // place, AddCellWithIntSortKey. "DFT12" is sorted as 12; a bare "DFT" has no digits and
          // falls through to the plain key.
          LWebTableRow row;
          row.AddCellWithIntSortKey(atoi(key + 3), "");
          return row.Cells().front()->key;
        }
        return LWebTableCell(key, "").key;
      case 2:
      case 4: {
        // AddRow gives these two cells no sort key of their own, so their escaped text is what
        // gets sorted; the same escaping is repeated here to match.
        LLongString escaped;
        if (column == 2) {
          note.GetInvoiceNumbers(text);
          escaped.AppendFormat("%H", text.c_str());
        } else {
          note.GetString("SalesPerson", "", field);
          escaped.AppendFormat("%H", field.c_str());
        }
        return escaped.c_str();
      }
      case 3: {
        LDocumentListRow shown;
        LReadDocumentListFilterFields(note, shown);
        return LWebTableCell(shown.customer.c_str(), "").key;
      }
      default: {
        const int64_t total = note.GetInt64("Total", 0);
        // With a total of 10000 and 4000 applied, column 5 gives "10000" and column 6 gives
        // "6000". These are the plain integers AddRow uses as keys too, not the formatted money.
        return std::to_string(column == 5 ? total : total - applied);
      }
    }
  }

  // The slower way to list one table. The keys are collected completely before a note is loaded,
  // so the scan is over by the time AddRow works out applied amounts, which can lead to a note's
  // spread being stored.
  void AddRows(LProfile& profile, LWebTable& table, const LListFilter& filter, const char* folder) {
    std::vector<std::string> keys;
    if (!filter.customer.empty()) {
      // With a customer given, the notes are looked up by name instead of scanning the whole
      // table.
      ListCustomerDocumentKeys(folder, filter.customer.c_str(), keys);
    } else {
      LDataTableScan scan(folder);
      for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys.emplace_back(scan.Record().Key());
    }
    // The credit note a form just saved is listed whatever the filter.
    LAddShownDocumentKey(filter, folder, keys);
    for (const std::string& key : keys) {
      LCreditNoteRecord note;
      // A form's working draft is no draft a user sees.
      if (!note.Load(folder, key.c_str()) || LIsWorkingDraft(note)) continue;
      LDocumentListRow shown;
      LReadDocumentListRow(note, shown);
      // Still needed after a lookup by customer, because the filter also judges the date.
      if (!LListFilterTakes(filter, note.Key(), shown.date.c_str(), shown.customer.c_str())) continue;
      AddRow(profile, table, note, shown);
    }
  }

  // Cells are added strictly in column order, since a cell belongs to the heading at its position.
  // The text pointers taken from shown stay valid because shown is constant for the whole call.
  void AddRow(LProfile& profile, LWebTable& table, LCreditNoteRecord& note, const LDocumentListRow& shown) {
    const char *date = shown.date.c_str(), *customer = shown.customer.c_str(), *salesPerson = shown.salesPerson.c_str();
    // Already escaped for an address, so the links below insert it with %s; %U would escape it a
    // second time.
    const std::string id = LEscapedKeyText(note.Key());
    const bool draft = strncmp(note.Key(), "DFT", 3) == 0;
    LLongString edit;
    // A recorded note whose tax rates differ from today's settings is linked to a question page
    // first, which is told the page to go on to. Viewers and drafts skip the question and open the
    // form with oldrate=false.
    if (!m_viewer && !draft && HaveInvoiceTaxRatesChanged(m_taxes, note))
      edit.AppendFormat("ratechanged?class=creditnoteprop&type=%U&id=%s", m_type.c_str(), id.c_str());
    else
      edit.AppendFormat("creditnoteprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    row->AddCellFormatWithSortKey(date, "%H", date);
    if (m_mobile) {
      row->AddLinkCell(edit.c_str(), note.Key());
    } else if (draft && strlen(note.Key()) > 3) {
      LLongString text;
      text.AppendFormat("%H", note.Key());
      row->AddCellWithIntSortKey(atoi(note.Key() + 3), text.c_str());
    } else {
      row->AddCellFormatWithSortKey(note.Key(), "%H", note.Key());
    }
    row->AddNumericSortColumn(2);
    row->AddNumericSortColumn(5);
    row->AddNumericSortColumn(6);
    LLongString invoices;
    note.GetInvoiceNumbers(invoices);
    row->AddCellFormat("%H", invoices.c_str());
    row->AddCellFormatWithSortKey(customer, "%H", customer);
    row->AddCellFormat("%H", salesPerson);
    const int64_t total = shown.total;
    // Total less the amounts applied to invoices. The raw integers serve as sort keys and the
    // formatted money is only shown, because its text does not sort as a number.
    const int64_t left = total - SumAppliedAmounts(profile, note);
    LShortString money;
    profile.FormatMoney(total, money, " ");
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", money.c_str());
    profile.FormatMoney(left, money, " ");
    row->AddCellFormatWithSortKey(std::to_string(left).c_str(), "%H", money.c_str());
    row->AddImageLinkCell(edit.c_str(), "edit.svg", "Edit Credit Note");
    LLongString pdf, name;
    name.AppendFormat("CreditNote-%s", note.Key());
    pdf.AppendFormat("generatepdf?type=%d&key=%U&name=%U", 4, note.Key(), name.c_str());
    row->AddImageLinkCell(pdf.c_str(), "pdf.svg", "Save as PDF");
    if (!m_viewer) {
      LLongString address;
      address.AppendFormat("creditnotedelete?type=%U&id=%s", m_type.c_str(), id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Credit Note");
    }
    table.AddRow(std::move(row));
  }

  // The note is not const: CreditNoteInvoiceAmounts may have to make the spread for a note that
  // has none yet.
  static int64_t SumAppliedAmounts(LProfile& profile, LCreditNoteRecord& note) {
    LLongString amounts;
    CreditNoteInvoiceAmounts(&profile, note, amounts);
    return SumAmountList(amounts.c_str());
  }

  // The tab, carried in the page's edit, delete and add links so that the user comes back to the
  // same view.
  std::string m_type;
  LDocumentViewTabs m_views;
  LTaxSettings m_taxes;  // for the edit links
  bool m_viewer = false;
  bool m_mobile = false;
};

// ---- The edit page ----

constexpr int kSalesCreditNotesCustomerContainer = 107, kSalesCreditNotesCustomerSelect = 108, kCustomerInput = 109, kInvoice = 110;
// WriteBody and the scripts repeat several of these control numbers as literals, such as 110, 120
// and 213 in the markup and 108 and 109 in the handlers. A changed number has to be changed there
// as well.
constexpr int kSalesCreditNotesSalesPerson = 120, kSalesCreditNotesTax = 123, kSalesCreditNotesAddress = 130, kSalesCreditNotesNotes = 155, kSalesCreditNotesPrivateNotes = 156, kSalesCreditNotesDate = 213;

// The captions are also the values a pressed button submits, and OnSubmit compares against them. A
// submission matching none of the three is treated as a plain "Record".
constexpr const char kRecordAndApply[] = "Record and Apply";
constexpr const char kRecordAndEmail[] = "Record and Email";
constexpr const char kSaveAsDraft[] = "Save as Draft";

const char kSalesCreditNotesOutOfDate[] =
    "This credit note form is out of date: another form was opened or its draft was discarded. Please open the "
    "credit note again.";

// Choosing an invoice reloads the page, which then makes the credit note from it.
const char kInvoiceScript[] =
    "function doChangeInvoice(obj) {var v = obj.options[obj.selectedIndex].value; v = v.substring(v.indexOf('$') + 1);"
    "if (!v) return; window.location = 'creditnoteprop?type=' + encodeURIComponent(document.getElementsByName('type')[0].value) + "
    "'&id=' + encodeURIComponent(document.getElementsByName('id')[0].value) + '&invoiceid=' + encodeURIComponent(v);}\n";

constexpr LStandardTopLinks kEditLinks("creditnotelist", "Credit Notes List", "help/creditnotemainweb.html");

// Between requests the form's state lives in the session and in hidden fields, not in the object:
// BuildForm creates that state, WriteBody writes it into the page, and OnSubmit reads it back and
// checks it against the session.
class CreditNotePropPage : public LWebSessionFormPage {
 public:
  explicit CreditNotePropPage(LWebRequest& request) : LWebSessionFormPage(request, false) {
    okCaption = "Record";
    m_type = LDocumentListType(request);
    m_listTarget = ListAddress(m_type.c_str());
    // Added in reverse order of their display.
    if (!IsViewer()) {
      AddSubmitButton(kRecordAndApply, m_listTarget.c_str(), " title='Apply credit to existing invoice'");
      AddConfirmSubmitButton(kRecordAndEmail, m_listTarget.c_str(),
                             "A credit note in PDF format will be sent to the customer via email");
    }
    AddSubmitButton(kSaveAsDraft, m_listTarget.c_str());
    SetDocumentTargets(m_listTarget.c_str(), m_type.c_str());
    // Read here because BuildForm later replaces the id parameter with the working draft's number,
    // after which a new credit note would look like an existing one.
    SetTitle(*request.Param("id") ? "Edit Credit Note" : "Add New Credit Note");
    if (!m_mobile) SetSideWidth(6);
    AddScriptFormat("var iNoDiscountFixedItem = %d;\nvar szDiscountPercentageButton = \"%d\";\nvar nPrivileges = %d;\n"
                    "var szDiscountText = 'Discount';\n",
                    kLNoFixedDiscountRow, 236, Privilege());
    AddScriptText(kLQuestionScript);
    AddScriptText(kInvoiceScript);
    // On a phone the first link is skipped by starting one entry further on; the end of the list
    // stays the same.
    AddTopLinks(m_mobile ? kEditLinks + 1 : kEditLinks);
  }

  // Takes the content from an invoice, from this session's working draft, from the credit note
  // asked for or from the defaults, in that order of preference. Unless the working draft is
  // reused, a fresh one is then made, and the fields are filled from the same values.
  void BuildForm() override {
    const std::string asked = m_request.Param("id");
    m_request.Params().Set("origid", asked.c_str());
    if (!IsBusinessOpen()) return;
    const std::string working = LSessionDraftOf(m_request, LDocumentKind::kCreditNote);
    // The session's oldid belongs to its working draft. Without a draft it is treated as empty, so
    // a leftover value cannot be taken for the note being edited.
    const std::string sessionOld = *working.c_str() ? m_request.Session().GetValue("oldid") : "";
    const std::string fromInvoice = m_request.Param("invoiceid");
    LInvoiceValues values;
    LShortString today;
    LFormatDate(time(nullptr), today);
    std::string oldId, draft;
    if (!fromInvoice.empty()) {
      // The credit note edited before the invoice was chosen stays the one being edited.
      oldId = !asked.empty() && asked == working ? sessionOld : asked;
      LDeleteDraftOf(m_profile, LDocumentKind::kCreditNote, working.c_str(), false);
      // Only the fields a credit note has are taken over (the working draft keeps no others).
      (void)LoadInvoiceValues(m_profile, fromInvoice.c_str(), values);
      // The invoice's own date is not carried over; the credit note is dated on the day it is
      // made.
      values.date = today;
    } else if (!asked.empty() && !working.empty() && (asked == working || asked == sessionOld) &&
               LoadCreditNoteValues(working.c_str(), values)) {
      draft = working;  // the form of this session's working draft, opened again
      oldId = sessionOld;
      m_formBase = LKeptFormBase(m_request);
    } else if (!asked.empty()) {
      LDeleteDraftOf(m_profile, LDocumentKind::kCreditNote, working.c_str(), false);
      // oldId is set only when the note was found. A number that is not found opens an empty form
      // dated today, which is later recorded as a new credit note.
      if (LoadCreditNoteValues(asked.c_str(), values)) oldId = asked;
      else values.date = today;
    } else {
      FillNewDocumentDefaults(m_profile, LDocumentKind::kCreditNote, time(nullptr), values);
    }
    // A comparison base makes sense only for an existing note just loaded. A reopened working
    // draft keeps the base it had, and content taken from an invoice is not what the old note
    // held.
    const bool remember = draft.empty() && fromInvoice.empty() && !oldId.empty();
    if (draft.empty()) draft = MakeWorkingDraft(values);
    if (draft.empty()) LShowWorkingDraftFailure(*this);
    // The form opened again on its working draft keeps the session's values as they are.
    if (draft != working) LSetSessionDraft(m_request, LDocumentKind::kCreditNote, draft.c_str(), oldId.c_str());
    // From here on id means the working draft: WriteBody puts it in the hidden field and reads the
    // totals through it, while origid keeps the number first asked for.
    m_request.Params().Set("id", draft.c_str());
    LCreditNoteValues shown;
    LCopySalesDocumentHead(values, shown);
    LWriteFormFields(*this, m_profile, CreditNoteFormFields(), shown);
    SetFieldSelectedText(kSalesCreditNotesCustomerSelect, values.customer.c_str());
    LSetItemRowsFromLines(*this, values.lines, values.fixedPercentageLine);
    LCreditNoteValues opened;
    // The leading :: picks the free function that fills credit note values; without it the name
    // would find this class's own method, which fills invoice values.
    if (remember && !draft.empty() && ::LoadCreditNoteValues(m_profile, oldId.c_str(), opened)) {
      // What the form shows of the credit note it edits, read back as a submission of the
      // unchanged form reads it, for its save.
      LCreditNoteValues posted;
      LPostedItemRows rows;
      LShortString unread;
      if (LReadPostedItemRows(m_profile, m_request.Params(), rows, unread)) ReadFormValues(rows, posted);
      LFormBase base;
      LRememberForm(CreditNoteFormFields(), oldId.c_str(), opened, posted, base);
      m_formBase = LKeepFormBase(m_request, base);
    }
    std::string invoices = fromInvoice;
    // An invoice just chosen wins. Otherwise the numbers come from the recorded note being edited,
    // and a draft or a new note shows none.
    if (invoices.empty() && IsRecorded(oldId.c_str())) {
      LCreditNoteRecord note;
      LLongString numbers;
      if (note.Load(m_profile.m_creditNotes->Folder(), oldId.c_str())) note.GetInvoiceNumbers(numbers);
      invoices = numbers.c_str();
    }
    // The "$" gives the field the form of the drop-down's values, where the invoice number follows
    // the "$". WriteBody gets the number back without it.
    SetFieldText(kInvoice, ("$" + invoices).c_str());
  }

  void WriteBody() override {
    const bool readOnly = IsReadOnly();
    AddScriptFormat("var bAllowEditing = %s;\n", readOnly && !IsViewer() ? "false" : "true");
    const bool hideDiscount = LHideDiscountColumn(*this);
    const int rows = m_request.ParamInt("iRowLength", 0);
    AddScriptFormat("function EvOnLoad() {\ncreateEditableSelect(document.getElementById(%d));\n}\n", kSalesCreditNotesSalesPerson);
    IncludeScriptFile("combobox.js");
    WriteHiddenField("type", m_type.c_str());
    // OnSubmit relies on these hidden fields to find the working draft, the chosen invoice, the
    // answers to earlier questions and the base for comparing changes.
    WriteHiddenField("id", m_request.Param("id"));
    WriteHiddenField("origid", m_request.Param("origid"));
    WriteHiddenField("invoiceid", m_request.Param("invoiceid"));
    WriteHiddenField("oldrate", m_oldRates ? "true" : "");
    WriteHiddenField("answers", "");
    WriteHiddenField("formbase", m_formBase.c_str());

    // The empty first entry lets the form stand without a customer, as it does for a new note.
    std::vector<std::string> customers = {""};
    LStringListTemplate<char> names;
    ListCustomerNames(m_profile, names, true);
    for (uint64_t i = 0; i < names.Count(); ++i) customers.emplace_back(names[i]);
    WriteEditableSelectField(kSalesCreditNotesCustomerSelect, kCustomerInput, kSalesCreditNotesCustomerContainer, "Customer:", customers, readOnly,
                             "data-onchange=\"onCustomerSelChange(108)\"", "data-onchange=\"onCustomerEditChange(109)\"");
    m_request.Printf("<tr><td>Date:</td><td><input name=213 id=213 size=24 value=\"%A\" %s></td></tr>",
                     GetFieldText(kSalesCreditNotesDate), readOnly ? "readonly" : "data-onchange=\"doChangeDate();\"");
    const char* invoice = GetFieldSelectedText(kInvoice);
    if (readOnly) {
      m_request.Printf("<tr><td>Invoice Number:</td><td><input name=110 id=110 size=24 readonly class=linkednumber "
                       "value=\"$%A\"></td></tr>",
                       invoice);
    } else {
      m_request.Printf("<tr><td>Create From Invoice (Optional):</td><td><select name=110 id=110 "
                       "data-onchange=\"doChangeInvoice(this);\"><option value=\"0$\" label=' '></option>");
      // The values are a running index, "$" and the number, such as "3$1042"; doChangeInvoice
      // keeps what follows the first "$". The blank entry "0$" leaves an empty text there, so
      // choosing it does not reload the page.
      int index = 1;
      for (const std::string& key : LTableFolderKeys(m_profile.m_invoices->Folder()))
        m_request.Printf("<option value=\"%d$%A\"%s>%H</option>", index++, key.c_str(),
                         key == invoice ? " selected" : "", key.c_str());
      m_request.Printf("</select></td></tr>");
    }
    // LJoinedChoices has escaped its texts already, hence %s for the choices and %A for the
    // field's own value.
    m_request.Printf("<tr><td>Salesperson:</td><td><input name=120 id=120 size=22 data-choices=\"%s\" value=\"%A\" %s>"
                     "</td></tr>",
                     LJoinedChoices(LTableKeys(m_profile, "SalesPerson", 1000)).c_str(), GetFieldText(kSalesCreditNotesSalesPerson),
                     readOnly ? "readonly" : "");
    WriteCustomerTaxRow(kSalesCreditNotesTax, readOnly);
    WriteTextArea(kSalesCreditNotesAddress, "Customer Address:", 3, 40);
    WriteTextArea(kSalesCreditNotesNotes, "Comments:", 2, 40);
    WriteTextArea(kSalesCreditNotesPrivateNotes, "Private Comments:", 2, 40);
    m_request.Printf("<tr><td colspan=2>&nbsp;</td></tr>");
    WriteItemTable(rows, hideDiscount, readOnly);
    LInvoiceValues draft;
    // The totals are worked out from the stored working draft. When no draft could be made, id is
    // empty and the lines are left out.
    if (*m_request.Param("id") && LoadCreditNoteValues(m_request.Param("id"), draft)) LWriteDocumentTotalLines(*this, draft);
    if (!readOnly) LWriteItemButtons(m_request);
    WriteHiddenField("iDiscountFixed", m_request.Param("iDiscountFixed", "-2"));
  }

  bool OnSubmit() override {
    // Comes before everything else: a form left open in another tab no longer matches the
    // session's draft, and saving it would act on the oldid of a different note.
    if (!LIsCurrentDraftSubmit(*this, LDocumentKind::kCreditNote, kSalesCreditNotesOutOfDate)) return false;
    const std::string working = LSessionDraftOf(m_request, LDocumentKind::kCreditNote);
    const std::string pressed = m_request.Param("submit");
    const bool draft = pressed == kSaveAsDraft;
    const std::string customer = GetFieldTextTrimmed(kCustomerInput);
    LPostedItemRows rows;
    // A draft may be incomplete, so a missing customer or date is accepted; only an overlong name
    // or unreadable item rows stop it. Recording goes through the full checks instead.
    if (draft) {
      if (!customer.empty() && IsCustomerNameTooLong(m_profile, customer.c_str())) {
        SetFieldError(kSalesCreditNotesCustomerContainer, "Customer name is too long");
        return false;
      }
      LShortString message;
      if (!LReadPostedItemRows(m_profile, m_request.Params(), rows, message)) {
        ShowFormError(message.c_str());
        return false;
      }
    } else {
      if (m_oldRates) {
        ShowFormError("A credit note opened with its old tax rates cannot be recorded.");
        return false;
      }
      if (!ValidateForm(pressed == kRecordAndApply) || !ValidateItemRows(rows)) return false;
    }
    // A viewer's submission stores nothing.
    if (IsViewer()) return true;
    LCreditNoteValues values;
    ReadFormValues(rows, values);
    // Asked before saving but acted on only after the save succeeded, when the user is offered to
    // add the new items.
    const bool unknownItems = HasUnknownItemCodes();
    // Must be read before LClearSessionDraft below, as it decides which stored note is replaced.
    const std::string oldId = m_request.Session().GetValue("oldid");
    if (!LReadPostedFormBase(m_request, oldId.c_str(), values.formBase)) return ShowOutcome(LFormBaseOutcome("credit note"));
    const std::string fromInvoice = m_request.Param("invoiceid");
    if (draft) {
      values.saveAsDraft = true;
      // A user's draft is saved again under its own number. A new note made from an invoice is
      // left without a number and so gets one. In the remaining cases the working draft itself
      // becomes the saved draft, including when a recorded note is saved as a draft.
      if (IsDraft(oldId.c_str())) {
        values.number = oldId.c_str();
      } else if (!fromInvoice.empty() && !IsRecorded(oldId.c_str())) {
        // A new draft of its own, so that the invoice's quantities go back into stock once.
        values.sourceInvoice = fromInvoice.c_str();
      } else {
        values.number = working.c_str();
      }
      const LOperationOutcome outcome = RecordCreditNote(m_profile, values, LReadPageAnswers(m_request.Param("answers")));
      if (!outcome.IsSaved()) return ShowOutcome(outcome);
      // When the working draft has just become the saved draft, both numbers are equal and
      // deleting it would throw away the user's work.
      if (working != values.number.c_str()) LDeleteDraftOf(m_profile, LDocumentKind::kCreditNote, working.c_str(), false);
      LClearSessionDraft(m_request);
      LNoteSavedDocument(m_request, "creditnotelist", values.number.c_str());
      if (unknownItems) OfferItems("creditnotelist", values.number.c_str());
      return true;
    }
    const bool reRecord = IsRecorded(oldId.c_str());
    const bool fromDraft = IsDraft(oldId.c_str());
    // An edited note or draft is passed on by its number; an empty number asks for a new credit
    // note. The final number is read from values afterwards, once recording has succeeded.
    values.number = reRecord || fromDraft ? oldId.c_str() : "";
    if (!reRecord && !fromDraft) values.sourceInvoice = fromInvoice.c_str();
    // Record and Apply records the credit note with its application in one step.
    const LAnswers answers = LReadPageAnswers(m_request.Param("answers"));
    const LOperationOutcome outcome =
        pressed == kRecordAndApply ? RecordCreditNoteAndApply(m_profile, values, answers, GetFieldSelectedText(kInvoice))
                                   : RecordCreditNote(m_profile, values, answers);
    // Tested before IsSaved because an open question is not an error. Returning false keeps the
    // working draft and the session as they are, so the form can be submitted again with the
    // answers.
    if (LAskedOrCancelled(m_request, outcome)) return false;
    if (!outcome.IsSaved()) return ShowOutcome(outcome);
    // A new credit note takes the working draft's place: its number is released.
    LDeleteDraftOf(m_profile, LDocumentKind::kCreditNote, working.c_str(), !reRecord && !fromDraft);
    LClearSessionDraft(m_request);
    const std::string number = values.number.c_str();
    LNoteSavedDocument(m_request, "creditnotelist", number.c_str());
    const bool email = pressed == kRecordAndEmail;
    // Stores the request before the browser is sent to the e-mail page. If there are also unknown
    // items to offer, their page comes first and is told to go on to the e-mail page.
    if (email) StoreEmailRequest(number.c_str(), customer.c_str());
    if (unknownItems)
      OfferItems(email ? "recordemailinfo" : "creditnotelist", number.c_str());
    else if (email)
      Redirect("recordemailinfo");
    return true;
  }

  // Edits live in the working draft until they are saved, so there is nothing to undo in the note
  // named by oldid.
  void OnCancel() override {
    LCancelSessionDraft(m_request, m_profile, LDocumentKind::kCreditNote);
  }

 private:
  // An empty number, as for a new note, is answered without looking at the table. Working drafts
  // count as drafts here as well.
  bool IsDraft(const char* number) const {
    return *number && m_profile.m_draftCreditNotes && LRecordExists(m_profile.m_draftCreditNotes->Folder(), number);
  }
  bool IsRecorded(const char* number) const {
    return *number && m_profile.m_creditNotes && LRecordExists(m_profile.m_creditNotes->Folder(), number);
  }

  // Read-only: old tax rates, a viewer, or a recorded credit note being edited that has been applied.
  bool IsReadOnly() {
    if (m_oldRates || IsViewer()) return true;
    const char* oldId = m_request.Session().GetValue("oldid");
    // Without a working draft in the session, oldid is not relied on. A note that is still a draft
    // is not locked either, whatever invoices it names.
    if (!*LSessionDraftOf(m_request, LDocumentKind::kCreditNote) || !IsRecorded(oldId)) return false;
    LCreditNoteRecord note;
    if (!note.Load(m_profile.m_creditNotes->Folder(), oldId)) return false;
    LLongString amounts;
    CreditNoteInvoiceAmounts(&m_profile, note, amounts);
    // Any applied amount locks the note: a sum of 1 is enough, while 0 leaves it editable.
    return SumAmountList(amounts.c_str()) >= 1;
  }

  bool LoadCreditNoteValues(const char* number, LInvoiceValues& values) {
    LCreditNoteRecord note;
    // On failure the caller's values stay untouched, so BuildForm can go on with a blank form.
    if (!FindCreditNoteByNumber(&m_profile, &note, number)) return false;
    values = LInvoiceValues();
    ReadDocumentIntoValues(m_profile, note, values);
    // The values are an invoice's in shape, and a credit note carries no shipping, so those fields
    // are set to neutral ones.
    values.shippingCost = "0";
    values.shippingTaxName = "None";
    const int fixed = note.GetFixedPercentageDiscountItem();
    // The stored index is taken only if it names an existing line: with three lines, 0 to 2 are
    // accepted, and otherwise the default from the reset above remains.
    if (fixed >= 0 && size_t(fixed) < values.lines.size()) values.fixedPercentageLine = fixed;
    return true;
  }

  // A new draft holding values (no stock moves); its number, empty when it could not be saved.
  std::string MakeWorkingDraft(const LInvoiceValues& shown) {
    LCreditNoteValues values;
    LCopySalesDocumentHead(shown, values);
    values.lines = shown.lines;
    values.saveAsDraft = true;
    // Marks the draft as a form's own and ties it to this session. The list hides it by this mark,
    // and the sweep can tell when its session is gone.
    values.workingDraftOf = LSessionDraftOwner(m_request).c_str();
    if (!RecordCreditNote(m_profile, values, LAnswers()).IsSaved()) return "";
    return values.number.c_str();
  }

  // Stops at the first problem, so one error is shown at a time. Applying additionally needs an
  // invoice, while plain recording does not.
  bool ValidateForm(bool applying) {
    std::string date;
    if (!ReadDateField(kSalesCreditNotesDate, "Please enter a valid credit note date.", date)) return false;
    const std::string customer = GetFieldTextTrimmed(kCustomerInput);
    if (customer.empty()) {
      SetFieldError(kSalesCreditNotesCustomerContainer, "Please enter the customer name.");
      return false;
    }
    if (IsCustomerNameTooLong(m_profile, customer.c_str())) {
      SetFieldError(kSalesCreditNotesCustomerContainer, "Customer name is too long");
      return false;
    }
    if (applying && !*GetFieldSelectedText(kInvoice)) {
      SetFieldError(kSalesCreditNotesCustomerContainer, "Invoice must be specified when applying this credit note");
      return false;
    }
    return true;
  }

  // BuildForm uses this too, to record how an unchanged form reads back. A change made here
  // therefore affects both sides of the comparison at saving, and the two stay consistent.
  void ReadFormValues(const LPostedItemRows& rows, LCreditNoteValues& values) {
    LReadFormFields(*this, m_profile, CreditNoteFormFields(), values);
    values.lines = rows.lines;
    values.userName = m_request.Session().GetValue("user");
  }

  // Returns false in every case, so OnSubmit can return its result directly and the form is shown
  // again.
  bool ShowOutcome(const LOperationOutcome& outcome) {
    std::string message = outcome.message.c_str();
    // Line breaks become spaces, as the message is shown as one line of text.
    for (char& c : message)
      if (c == '\n') c = ' ';
    // Errors about the date or the customer go beside their field, the customer's on the container
    // around its select and input. Others go to the form as a whole, with a general text when
    // there is no message.
    if (outcome.control == kSalesCreditNotesDate)
      SetFieldError(kSalesCreditNotesDate, message.c_str());
    else if (outcome.control == kSalesCreditNotesCustomerSelect)
      SetFieldError(kSalesCreditNotesCustomerContainer, message.c_str());
    else
      ShowFormError(message.empty() ? "The credit note could not be saved." : message.c_str());
    return false;
  }

  void StoreEmailRequest(const char* number, const char* customerName) {
    LShortString email;
    LReadCustomerEmail(m_profile, customerName, email);
    LStringMap info;
    info.Set("type", "4");
    // A customer without an address leaves the entry out altogether instead of storing an empty
    // one.
    if (!email.IsEmpty()) info.Set("email", email.c_str());
    info.Set("customer", customerName);
    info.Set("key", number);
    LWriteSessionForm(m_request.Session(), "recordEmailInfo", info);
  }

  void OfferItems(const char* next, const char* number) {
    LOfferNewItems(*this, "creditnoteitemssave", m_type.c_str(), next, number);
  }

  std::string m_type;
  std::string m_listTarget;
  // Set in BuildForm, either kept from the session or newly made, and sent through the hidden
  // field "formbase". It stays empty for a new credit note.
  std::string m_formBase;
};

}  // namespace

void HandleCreditNoteList(LWebRequest& request) {
  // Leaving a credit note page for the list abandons the session's working draft of it.
  LDiscardSessionDraft(request, LDocumentKind::kCreditNote);
  LServeWebPage<CreditNoteListPage>(request);
}

// Does not discard the session's draft as the list does: BuildForm needs it to recognise its own
// form opened again, and OnSubmit needs it to accept the submission.
void HandleCreditNoteProp(LWebRequest& request) { LServeWebPage<CreditNotePropPage>(request); }
