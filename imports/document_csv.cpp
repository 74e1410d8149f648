// Invoice, sales order and quote CSV imports: the three field tables, the row checks, and the
// recording of each gathered document through its kind's recording operation.
#include "imports/document_csv.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_deletion.h"
#include "business/documents/order_recording.h"
#include "business/import/import_steps.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/tax_engine.h"
#include "contacts/customers.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

using Field = LDocumentCsvImportTarget::Field;

// The position of an entry here is the column index SetField receives, so this table and
// kInvoiceMap must keep the same order: entry 11, "Shipping Cost", has to meet kShippingCost at
// place 11 of the map. An entry added, dropped or moved in one alone sends every later column to
// the wrong logical field. The null entry closes the table.
const LCsvImportField kLInvoiceCsvFields[] = {
    {"Invoice Code", 0},   {"Order Number", 0},      {"(required) Invoice Customer", 1}, {"Date", 0},
    {"Payment Terms", 0},  {"Payment Terms in Days", 0}, {"Salesperson", 0},           {"Billing Address", 0},
    {"Shipping Address", 0}, {"Customer PO#", 0},    {"Ship By", 0},                     {"Shipping Cost", 0},
    {"Shipping Tax", 0},   {"Tax Rate", 0},          {"Tracking Ref#", 0},               {"Quantity", 0},
    {"Item", 0},           {"(required) Description", 1}, {"Unit Value", 0},             {"Discount", 0},
    {"Item Tax Rate", 0},  {"Comments", 0},          {"Private Comments", 0},            {"Total", 0},
    {nullptr, 0}};

// Orders have no shipping cost or shipping tax column, so the places after "Ship By" differ from
// the invoice table: index 11 is "Tax Rate" here. kOrderMap follows this order.
const LCsvImportField kLOrderCsvFields[] = {
    {"Order Code", 0},       {"Quote Number", 0},  {"(required) Order Customer", 1}, {"Date", 0},
    {"Payment Terms", 0},    {"Payment Terms in Days", 0}, {"Salesperson", 0},     {"Billing Address", 0},
    {"Shipping Address", 0}, {"Customer PO#", 0},  {"Ship By", 0},                   {"Tax Rate", 0},
    {"Tracking Ref#", 0},    {"Quantity", 0},      {"Item", 0},                      {"(required) Description", 1},
    {"Unit Value", 0},       {"Discount", 0},      {"Item Tax Rate", 0},             {"Comments", 0},
    {"Private Comments", 0}, {"Total", 0},         {nullptr, 0}};

// A quote has no terms, ship by, tracking or customer PO columns. Those cells stay empty for a
// quote, and Record does not hand them on in its quote branch. kQuoteMap follows this order.
const LCsvImportField kLQuoteCsvFields[] = {
    {"Quote Code", 0}, {"(required) Quote Customer", 1}, {"Date", 0},          {"Salesperson", 0},
    {"Billing Address", 0}, {"Shipping Address", 0},     {"Tax Rate", 0},      {"Quantity", 0},
    {"Item", 0},       {"(required) Description", 1},    {"Unit Value", 0},    {"Discount", 0},
    {"Item Tax Rate", 0}, {"Comments", 0},               {"Private Comments", 0}, {"Total", 0},
    {nullptr, 0}};

namespace {

using F = LDocumentCsvImportTarget;

// Translates a column index of the matching table to the logical field whose cell it fills. This
// lets SaveRow and Record work on one set of cells whatever the kind.
const Field kInvoiceMap[] = {F::kCode, F::kLink, F::kCustomer, F::kDate, F::kTerms, F::kTermsDays, F::kSalesPerson,
                             F::kBilling, F::kShipping, F::kCustomerPO, F::kShipBy, F::kShippingCost,
                             F::kShippingTax, F::kTaxRate, F::kTracking, F::kQuantity, F::kItem, F::kDescription,
                             F::kUnitValue, F::kDiscount, F::kItemTax, F::kComments, F::kPrivateComments, F::kTotal};
const Field kOrderMap[] = {F::kCode, F::kLink, F::kCustomer, F::kDate, F::kTerms, F::kTermsDays, F::kSalesPerson,
                           F::kBilling, F::kShipping, F::kCustomerPO, F::kShipBy, F::kTaxRate, F::kTracking,
                           F::kQuantity, F::kItem, F::kDescription, F::kUnitValue, F::kDiscount, F::kItemTax,
                           F::kComments, F::kPrivateComments, F::kTotal};
const Field kQuoteMap[] = {F::kCode, F::kCustomer, F::kDate, F::kSalesPerson, F::kBilling, F::kShipping, F::kTaxRate,
                           F::kQuantity, F::kItem, F::kDescription, F::kUnitValue, F::kDiscount, F::kItemTax,
                           F::kComments, F::kPrivateComments, F::kTotal};

const char* KindName(LDocumentKind kind) {
  return kind == LDocumentKind::kInvoice ? "Invoice" : kind == LDocumentKind::kOrder ? "Order" : "Quote";
}

const char* ImportName(LDocumentKind kind) {
  return kind == LDocumentKind::kInvoice ? "InvoicesCSVImport"
         : kind == LDocumentKind::kOrder ? "OrdersCSVImport"
                                            : "QuotesCSVImport";
}

// A kind that is neither invoice nor order takes the quote branch, here as in the other choosers.
// FieldMap must choose alike, or the columns would be read through another kind's map.
const LCsvImportField* FieldTable(LDocumentKind kind) {
  return kind == LDocumentKind::kInvoice ? kLInvoiceCsvFields
         : kind == LDocumentKind::kOrder ? kLOrderCsvFields
                                            : kLQuoteCsvFields;
}

const Field* FieldMap(LDocumentKind kind) {
  return kind == LDocumentKind::kInvoice ? kInvoiceMap : kind == LDocumentKind::kOrder ? kOrderMap : kQuoteMap;
}

// Compares just the first three characters, without regard to case: "dft12" and "Rcr-7" are
// reserved, "DF12" is not.
bool IsReservedCode(const std::string& code) {
  return strncasecmp(code.c_str(), "DFT", 3) == 0 || strncasecmp(code.c_str(), "RCR", 3) == 0;
}

// The answers every import gives: an old date and the stock warning go through (the whole file
// was the user's choice), the customer's open credit and payments stay open.
LAnswers ImportAnswers() {
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  answers.Set(LQuestion::kInvoiceStockWarning, true);
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  answers.Set(LQuestion::kOrderAlreadyInvoiced, false);
  return answers;
}

}  // namespace

// The base class gets the field table and m_map the map of the same kind, which keeps the two in
// step. The profile is held by reference and must outlive the target.
LDocumentCsvImportTarget::LDocumentCsvImportTarget(LProfile& profile, LDocumentKind kind, const char* today,
                                                   const char* user)
    : LCsvImportTarget(ImportName(kind), FieldTable(kind)),
      m_profile(profile),
      m_kind(kind),
      m_map(FieldMap(kind)),
      m_today(today),
      m_user(user) {}

// Cells outlive a row, so they must be emptied before the next one. Otherwise an address, which
// SetField appends to, would grow onto the previous row's, and a cell this row lacks would keep
// its old value.
int LDocumentCsvImportTarget::BeginRow(LWaitHandler&) {
  for (int i = 0; i < kFieldCount; ++i) {
    m_cells[i].clear();
    m_given[i] = false;
  }
  return kCsvRowGoOn;
}

int LDocumentCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  // A column index outside the table is passed over and the row goes on. The check also guards the
  // read of m_map, which has no closing entry of its own.
  if (field < 0 || field >= FieldCount()) return kCsvRowGoOn;
  const Field logical = m_map[field];
  // Set even when the text is empty, so that SaveRow can tell a column that was fed from one that
  // was not. A fed tax column is looked up by TaxName, while one never fed keeps its preset name.
  m_given[logical] = true;
  switch (logical) {
    case kBilling:
    case kShipping:
      // Several columns may feed one address: run together, then trimmed as a whole.
      m_cells[logical] = std::string(LTrimmedView(m_cells[logical] + text, LBlanks::kSpaces));
      break;
    case kComments:
    case kPrivateComments:
      // Comments are kept as they come, with their leading and trailing spaces. All other fields
      // are trimmed.
      m_cells[logical] = text;
      break;
    default:
      m_cells[logical] = std::string(LTrimmedView(text, LBlanks::kSpaces));
  }
  return kCsvRowGoOn;
}

// Finds the name of the business's tax rate for a percentage, because lines and shipping carry a
// tax by name and not by number. False means that no rate fits, and the caller then refuses the
// row.
bool LDocumentCsvImportTarget::TaxName(const std::string& rate, LShortString& name) {
  const double percent = ParseDecimalNumber(m_profile, rate.c_str());
  // Zero percent needs no stored rate, so it succeeds even for a business without a "Tax" record.
  if (percent == 0) {
    name = "None";
    return true;
  }
  LDataRecord tax;
  if (!LReadMiscRecord(m_profile, "Tax", tax)) return false;
  for (int k = 1; k <= ReadTaxSystem(tax); ++k) {
    LTaxRate stored;
    LShortString combined;
    ReadTaxCombined(tax, k, combined);
    // A single percentage can only stand for a simple rate, so a slot that cannot be read, one
    // combined from others, or one with a second part is passed over.
    if (ReadTaxRate(tax, k, &stored) != kTaxOk || !combined.IsEmpty() || stored.second != 0) continue;
    // Compared with a small tolerance, since two doubles for the same percentage may differ in
    // their last digits: 8.25 meets 8.25, while 8.2501 is too far away. The first slot that fits
    // wins when two rates have the same percentage.
    if (std::fabs(stored.first - percent) < 1e-6) {
      ReadTaxName(tax, k, name);
      return true;
    }
  }
  return false;
}

// Checks one row and gathers it; nothing is written to the store before EndImport. Every refusal
// returns before m_documents is touched, so a refused row adds neither a line nor a header to its
// document.
int LDocumentCsvImportTarget::SaveRow(LWaitHandler&) {
  const std::string& code = m_cells[kCode];
  if (m_cells[kCustomer].empty() || m_cells[kDescription].empty())
    return RefuseRow(m_cells[kCustomer].empty() ? "The row has no customer." : "The row has no description.");
  LShortString text;
  if (!code.empty()) {
    // Stays null when the business does not have the table of this kind, and the look for an
    // existing record is then left out.
    const char* table = nullptr;
    if (m_kind == LDocumentKind::kInvoice && m_profile.m_invoices) table = m_profile.m_invoices->Folder();
    if (m_kind == LDocumentKind::kOrder && m_profile.m_orders) table = m_profile.m_orders->Folder();
    if (m_kind == LDocumentKind::kQuote && m_profile.m_quotes) table = m_profile.m_quotes->Folder();
    if (IsReservedCode(code)) {
      LFormatShortText(text, "The code %s is kept for drafts and recurring documents.", code.c_str());
      return RefuseRow(text.c_str());
    }
    // Only the first accepted row of a code has to look in the store. With three good rows of code
    // 1005, the first looks it up and enters it in m_byCode, and the other two go straight on to
    // join that document.
    if (!m_byCode.count(code) && table && LRecordExists(table, code.c_str())) {
      LFormatShortText(text, "%s %s is already on file; it was not changed.", KindName(m_kind), code.c_str());
      return RefuseRow(text.c_str());
    }
  }
  // The date: the stored form, or a date as the user types one; today when there is none.
  LShortString date;
  if (m_cells[kDate].empty()) {
    date = m_today;
  } else {
    // A date in the stored form must be a real day (the free-form reader would roll 2024-02-30
    // over into March); any other text is read as the user would type it.
    const std::string& cell = m_cells[kDate];
    // Four characters, a hyphen, and nothing but digits and hyphens in 8 to 10 characters:
    // "2024-2-3" and "2024-02-03" both count, "02/03/2024" does not and goes to the free-form
    // reader.
    const bool storedForm = cell.size() >= 8 && cell.size() <= 10 && cell[4] == '-' &&
                            cell.find_first_not_of("0123456789-") == std::string::npos;
    LShortString checked;
    if (storedForm) {
      if (LCanonicalLedgerDate(cell.c_str(), checked)) date = checked;
    } else {
      LNormalizeDateText(&m_profile, cell.c_str(), date);
    }
    // Catches both ways of failing. A stored-form date that is no real day, such as 2024-02-30,
    // left date empty above, and what the free-form reader made of other text must itself be a
    // valid ledger date.
    if (date.IsEmpty() || !LCanonicalLedgerDate(date.c_str(), checked)) {
      LFormatShortText(text, "The date, %s, could not be read.", m_cells[kDate].c_str());
      return RefuseRow(text.c_str());
    }
  }
  // The cell now holds the resolved date, so the header copied below carries today's date or the
  // normalized one instead of the file's text.
  m_cells[kDate] = date.c_str();
  // The parsed amount is dropped, since this step only decides whether the row is refused; the
  // recording later gets the cell's text. An empty amount passes. Shipping cost is always empty
  // for orders and quotes, whose maps lack it.
  for (Field money : {kUnitValue, kShippingCost}) {
    int64_t amount = 0;
    if (!m_cells[money].empty() && !m_profile.ParseMoneyChecked(m_cells[money].c_str(), &amount)) {
      LFormatShortText(text, "The amount %s is not a number.", m_cells[money].c_str());
      return RefuseRow(text.c_str());
    }
  }
  LInvoiceLine line;
  line.taxName = "Default";
  // Without an item tax column the line keeps "Default". With one, its percentage decides, and a
  // percentage the business does not have refuses the row.
  if (m_given[kItemTax] && !TaxName(m_cells[kItemTax], line.taxName)) {
    LFormatShortText(text, "The business has no tax rate of %s percent.", m_cells[kItemTax].c_str());
    return RefuseRow(text.c_str());
  }
  LShortString shippingTax("None");
  if (m_given[kShippingTax] && !TaxName(m_cells[kShippingTax], shippingTax)) {
    LFormatShortText(text, "The business has no tax rate of %s percent.", m_cells[kShippingTax].c_str());
    return RefuseRow(text.c_str());
  }
  // From here on the cell holds a tax name, no longer a percentage. Record passes it on as the
  // shipping tax name, so it must not be parsed as a number again.
  m_cells[kShippingTax] = shippingTax.c_str();
  // A quantity below 1, or none, is 1.
  const double quantity = ParseDecimalNumber(m_profile, m_cells[kQuantity].c_str());
  // "0.5", "-3" and an empty cell become "1", while "2.5" keeps its own text. The isfinite test is
  // needed for a NaN, which is not less than 1 in a comparison and would otherwise pass.
  line.quantity = quantity < 1 || !std::isfinite(quantity) ? "1" : m_cells[kQuantity].c_str();
  line.code = m_cells[kItem].c_str();
  line.description.AssignText(m_cells[kDescription].c_str());
  line.unitPrice = m_cells[kUnitValue].c_str();
  line.discount = m_cells[kDiscount].c_str();

  // An index equal to the size means that no document was found yet. For rows coded A, none, A,
  // the first makes document 0, the second document 1, and the third finds 0 again through
  // m_byCode.
  size_t index = m_documents.size();
  if (!code.empty()) {
    auto found = m_byCode.find(code);
    if (found != m_byCode.end()) index = found->second;
  }
  if (index == m_documents.size()) {
    m_documents.emplace_back();
    m_documents.back().code = code;
    // Rows without a code are never entered, which is what makes each of them a document of its
    // own. The map holds indexes because m_documents may move its elements when it grows, which
    // would break pointers.
    if (!code.empty()) m_byCode[code] = index;
  }
  Document& document = m_documents[index];
  // The row number is kept because the document may fail only after the whole file has been read,
  // and FailDocument then has to mark each of its rows.
  document.rows.push_back(CurrentRow());
  // Every cell is replaced, blank ones too: when the first row of a code gives a customer PO and
  // the second leaves it blank, the document has none.
  for (int i = 0; i < kFieldCount; ++i) document.header[i] = m_cells[i];
  document.lines.push_back(line);
  return kCsvRowGoOn;
}

void LDocumentCsvImportTarget::FailDocument(const Document& document, const char* reason) {
  for (int row : document.rows) FailRow(row, reason);
}

void LDocumentCsvImportTarget::EndImport(LWaitHandler& waiter) {
  // Many documents to a store step, as every import of documents takes them: what they write (a
  // customer or item that several change is written once) reaches the disk together, and a crash
  // keeps every document of a step or none.
  size_t stepDocuments = kLImportFirstStepDocuments;
  // The order in the loop's last part matters: first moves on by the size just used, and only then
  // is the next size computed. With sizes of 10 and then 20, the steps would start at 0, 10 and
  // 30; the other order would skip documents.
  for (size_t first = 0; first < m_documents.size();
       first += stepDocuments, stepDocuments = LNextImportStepDocuments(stepDocuments)) {
    const size_t end = std::min(m_documents.size(), first + stepDocuments);
    // Marks how long both lists were before this step, so that they can be cut back if the step
    // does not reach the disk.
    const size_t recordedBefore = m_recorded.size(), insufficientBefore = m_insufficient.size();
    bool durable = true;
    LShortString notPosted;
    {
      // The step's documents share one reading of the settings, accounts, items and customers.
      LImportReadScope stepReads(m_profile);
      LRecordStoreStep step;
      // Its invoices are posted together before it commits (see the XML import).
      LSalesPostingBatch postings(m_profile);
      for (size_t i = first; i < end; ++i) {
        // A stop does not leave the loop: the documents still to come must each have their rows
        // marked as cancelled. Those recorded earlier in the step are still posted and committed
        // below.
        if (waiter.Idle()) {
          FailDocument(m_documents[i], "User cancelled import process");
          continue;
        }
        // Each document's recording reads its settings, accounts and items once.
        LDocumentReadScope reads(m_profile);
        Record(m_documents[i]);
      }
      // Posting comes before the commit, inside the same step. If it fails the step is abandoned,
      // so no invoice reaches the disk without its ledger entries, and notPosted gives the reason
      // shown on the rows.
      if (!postings.Post(notPosted)) {
        step.Abandon();
        durable = false;
      } else {
        durable = step.Commit();
      }
    }
    if (durable) continue;
    // The step's documents are not on file: their rows fail.
    for (size_t i = first; i < end; ++i) {
      for (size_t r = recordedBefore; r < m_recorded.size(); ++r) {
        if (m_recorded[r].first == m_documents[i].code)
          FailDocument(m_documents[i], notPosted.IsEmpty() ? kRowNotDurable : notPosted.c_str());
      }
    }
    // Nothing of the step is on file, so its numbers must leave both lists. Otherwise Recorded
    // would name documents that do not exist, and AnswerStockWarning would try to delete them.
    m_recorded.resize(recordedBefore);
    m_insufficient.resize(insufficientBefore);
  }
  // Only the gathered input is dropped. The recorded numbers and the stock lists stay, since the
  // caller reads them after the import.
  m_documents.clear();
  m_byCode.clear();
}

// Turns one gathered document into the values of its kind's recording operation and notes the
// result. The quantities must be cut by ZeroShortLines first, because the lines are copied into
// the values afterwards.
void LDocumentCsvImportTarget::Record(Document& document) {
  const std::string* h = document.header;
  const bool draft = document.code.empty();
  const bool shortened = !draft && m_kind != LDocumentKind::kQuote && ZeroShortLines(document);
  const LAnswers answers = ImportAnswers();
  LOperationOutcome outcome;
  std::string number;
  // Only the whole number 1 gives terms 1. An empty cell, or any other number such as 3, gives 2.
  const int terms = h[kTerms].empty() ? 2 : LCsvWholeNumber(h[kTerms].c_str()) == 1 ? 1 : 2;
  int days = 30;
  // The cast drops a fraction, so 14.5 days become 14. Without a value the 30 above stands.
  if (!h[kTermsDays].empty()) days = static_cast<int>(ParseDecimalNumber(m_profile, h[kTermsDays].c_str()));
  if (m_kind == LDocumentKind::kInvoice) {
    LInvoiceValues values;
    // The defaults go in first and the file's values over them. Called later, this could undo what
    // the file gave.
    FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, time(nullptr), values);
    values.newDocument = true;
    values.typedNumber = document.code.c_str();
    values.typedIsKey = true;
    values.userName = m_user;
    values.customer = h[kCustomer].c_str();
    // Either source is enough: an exemption that came with the defaults is kept even when the
    // customer has none.
    values.taxExempt = values.taxExempt || IsCustomerTaxExempt(m_profile, h[kCustomer].c_str());
    values.date = h[kDate].c_str();
    values.paymentTerms = terms;
    values.paymentTermsDays = days;
    values.salesPerson = h[kSalesPerson].c_str();
    values.address.AssignText(h[kBilling].c_str());
    // An empty shipping address means that the goods go to the billing address.
    values.sameAsBilling = h[kShipping].empty();
    values.shipToAddress.AssignText(h[kShipping].c_str());
    values.shippingCost = h[kShippingCost].c_str();
    values.shippingTaxName = h[kShippingTax].c_str();
    values.shipBy = h[kShipBy].c_str();
    values.trackingRef = h[kTracking].c_str();
    values.customerPO = h[kCustomerPO].c_str();
    values.notes.AssignText(h[kComments].c_str());
    values.internalNotes.AssignText(h[kPrivateComments].c_str());
    values.lines = document.lines;
    values.skipWarnings = true;
    LInvoiceResult result;
    // Invoices have a separate operation for drafts, which takes no answers. Orders and quotes
    // below use one operation for both and tell a draft by its exit action.
    if (draft) {
      values.method = LInvoiceRecordMethod::kDraft;
      outcome = SaveInvoiceAsDraft(m_profile, values, result);
    } else {
      values.method = LInvoiceRecordMethod::kRecord;
      outcome = RecordInvoice(m_profile, values, answers, result);
    }
    // Copied out here because result ends with this branch, while the number is needed below.
    number = result.number.c_str();
  } else {
    LSalesDocumentValues values;
    FillNewSalesDocumentDefaults(m_profile, time(nullptr), values);
    values.exitAction = draft ? LSalesExitAction::kDraft : LSalesExitAction::kRecord;
    values.typedNumber = document.code.c_str();
    values.customer = h[kCustomer].c_str();
    // A customer's exemption applies as when the window picks the customer.
    values.taxExempt = values.taxExempt || IsCustomerTaxExempt(m_profile, h[kCustomer].c_str());
    values.date = h[kDate].c_str();
    values.salesPerson = h[kSalesPerson].c_str();
    values.address.AssignText(h[kBilling].c_str());
    values.sameAsBilling = h[kShipping].empty();
    values.shipToAddress.AssignText(h[kShipping].c_str());
    values.notes.AssignText(h[kComments].c_str());
    values.internalNotes.AssignText(h[kPrivateComments].c_str());
    values.lines = document.lines;
    LSalesDocumentResult result;
    if (m_kind == LDocumentKind::kOrder) {
      values.paymentTerms = terms;
      values.paymentTermsDays = days;
      values.shipBy = h[kShipBy].c_str();
      values.trackingRef = h[kTracking].c_str();
      values.customerPO = h[kCustomerPO].c_str();
      outcome = RecordSalesOrder(m_profile, values, answers, result);
    } else {
      outcome = RecordQuote(m_profile, values, answers, result);
    }
    number = result.number.c_str();
  }
  // A refused document returns before any list is touched, so it appears neither among the
  // recorded ones nor in the stock warning.
  if (!outcome.IsSaved()) {
    FailDocument(document, outcome.message.IsEmpty() ? "The document could not be recorded." : outcome.message.c_str());
    return;
  }
  // For a draft the first part is empty and only the second, the number it was given, identifies
  // it.
  m_recorded.emplace_back(document.code, number);
  if (shortened) m_insufficient.push_back(number);
  // Comes after the recording on purpose, so that the item quantities it reads are those left once
  // this document took its stock.
  if (!draft && m_kind != LDocumentKind::kQuote) NoteLowStock(document);
}

bool LDocumentCsvImportTarget::WarnAboutQty() const {
  LDataRecord options;
  return LReadMiscRecord(m_profile, "Options", options) &&
         options.GetBool("WarnAboutQty", false);
}

// Sets to 0 the quantity of each line whose managed item has less on hand than the line asks,
// the document's earlier lines taken first; true when any line was. What is on hand is read as
// the document is recorded, after the documents before it took theirs.
bool LDocumentCsvImportTarget::ZeroShortLines(Document& document) {
  LShortString items;
  // With the warning off or no Items table, the lines keep the quantities of the file and nothing
  // counts as shortened.
  if (!WarnAboutQty() || !m_profile.m_dataStore->OpenTable(items, "Items")) return false;
  std::map<std::string, double> onHand;  // the managed items met, with what is left of them
  bool shortened = false;
  for (LInvoiceLine& line : document.lines) {
    const std::string code(LTrimmedView(line.code.c_str(), LBlanks::kSpaces));
    if (code.empty()) continue;
    auto left = onHand.find(code);
    if (left == onHand.end()) {
      LDataRecord item;
      // An unknown item, one whose stock is not managed, or one without a quantity has no limit,
      // so its line is left as it is.
      if (!item.Load(items.c_str(), code.c_str()) || !item.GetBool("ManageInventory", false) ||
          !item.HasField("Quantity"))
        continue;
      left = onHand.emplace(code, item.GetDouble("Quantity")).first;
    }
    const double quantity = ParseDecimalNumber(m_profile, line.quantity.c_str());
    // With 10 on hand and lines of 6, 5 and 4: the 6 fits and leaves 4, the 5 is more than 4 and
    // becomes 0 without taking anything, and the 4 then fits exactly and leaves 0.
    if (quantity > left->second) {
      line.quantity = "0";
      line.keepZeroQuantity = true;
      shortened = true;
    } else {
      left->second -= quantity;
    }
  }
  return shortened;
}

void LDocumentCsvImportTarget::AnswerStockWarning(bool deleteDocuments) {
  if (deleteDocuments) {
    for (const std::string& number : m_insufficient) {
      // The other branch only ever means orders, because Record does not check quotes for short
      // lines and so never lists one.
      if (m_kind == LDocumentKind::kInvoice)
        DeleteDocumentAndReapplyPayments(LDocumentKind::kInvoice, number.c_str(), &m_profile);
      else
        DeleteSalesOrder(m_profile, number.c_str());
    }
  }
  // Cleared whichever answer was given, so a second call deletes nothing and StockWarningText no
  // longer asks. The low-stock list stays.
  m_insufficient.clear();
}

void LDocumentCsvImportTarget::NoteLowStock(const Document& document) {
  LDataRecord options;
  LShortString items;
  if (!LReadMiscRecord(m_profile, "Options", options) ||
      !options.GetBool("WarnAboutQty", false) || !m_profile.m_dataStore->OpenTable(items, "Items"))
    return;
  for (const LInvoiceLine& line : document.lines) {
    const std::string code = line.code.c_str();
    LDataRecord item;
    // The cheap tests come first: a line without an item code, or with an item already listed, is
    // passed over without loading the item again.
    if (code.empty() || std::find(m_lowStock.begin(), m_lowStock.end(), code) != m_lowStock.end() ||
        !item.Load(items.c_str(), code.c_str()) || !item.GetBool("ManageInventory", false))
      continue;
    // Reaching the warning quantity is enough: with a warning at 5, a stock of 5 is listed and one
    // of 6 is not.
    if (item.GetDouble("WarnQuantity") >= item.GetDouble("Quantity")) m_lowStock.push_back(code);
  }
}

namespace {

// The entries joined by ", ", with a line break before the 1st, 11th, 21st ...
void AppendWarningList(std::string& text, const std::vector<std::string>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // The separator goes before each entry, so the list never ends in a comma. Entries 2 to 10
    // follow on the first line, and the 11th, at index 10, starts a new one.
    text += i == 0 ? "\n" : i % 10 == 0 ? ",\n" : ", ";
    text += entries[i];
  }
}

}  // namespace

// The two parts are independent. With only low stock the text is a plain notice without a
// question, since there is nothing to delete, and with both lists empty it is empty.
std::string LDocumentCsvImportTarget::StockWarningText() const {
  std::string text;
  if (!m_lowStock.empty()) {
    text = "Quantity for the following managed items is running low:";
    AppendWarningList(text, m_lowStock);
  }
  if (!m_insufficient.empty()) {
    const char* kinds = m_kind == LDocumentKind::kInvoice ? "invoices" : "orders";
    if (!text.empty()) text += "\n\n";
    text += "The following ";
    text += kinds;
    text += " were found to have item(s) with insufficient stock quantity.\nThe item quantity has been set to 0."
            "\n\nDo you want to delete these ";
    text += kinds;
    text += "?";
    AppendWarningList(text, m_insufficient);
  }
  return text;
}
