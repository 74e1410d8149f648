// The writing half of the XML document import, after the whole file was checked
// (xml_import_reader.cpp): the item records, the recorded document with its stock and ledger
// posting, the message and the answer; then the two entry points.
#include "business/import/xml_import.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/address_block.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/item_stock.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import_reader.h"
#include "business/records/document_numbers.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/xml.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/threads/wait_handler.h"

namespace {

// The import message: the kind's informative text with the reason, or a load error alone; the
// whole text cut to 258 bytes.
void ShowMessage(LImportUi& ui, const LImportKind& kind, const char* reason, bool loadError) {
  char informative[259];
  if (loadError) {
    LFormatToBuffer(informative, sizeof informative, "%s", reason);
  } else {
    LFormatToBuffer(informative, sizeof informative, kind.messageFormat, reason);
  }
  ui.ShowImportMessage(kind.messageTitle, informative);
}

// Makes the item record of each line that has none (Description when the file gave one, Value 0,
// for orders ManageInventory 1) and sets LastUsed of every one. False when one could not be read
// or saved.
bool WriteItems(const LImportDocument& document, const LImportKind& kind, const char* itemsTable, const char* today) {
  for (const LImportItem& item : document.items) {
    LDataRecord record;
    if (LRecordExists(itemsTable, item.code.c_str())) {
      // An item on file that cannot be read is left alone rather than overwritten.
      if (!record.Load(itemsTable, item.code.c_str())) return false;
    } else {
      record.Bind(itemsTable, item.code.c_str());
      if (item.hasDescription) record.SetString("Description", item.description.c_str());
      record.SetInt64("Value", 0);
      if (kind.newItemsManageInventory) record.SetString("ManageInventory", "1");
    }
    record.SetString("LastUsed", today);
    if (!record.Commit()) return false;
  }
  return true;
}

// The customer's full-address fields keep the blocks the document took from its address fields.
// They only cache the block, so a failed save is not an import error.
void KeepCustomerAddressBlocks(const LImportDocument& document, LProfile& profile) {
  if (!document.billingFromCustomer && !document.shippingFromCustomer) return;
  LDataRecord customer;
  if (!customer.Load(profile.m_customers->Folder(), document.customer.c_str())) return;
  LLongString block;
  if (document.billingFromCustomer) (void)GetAddressBlock(customer, kLBillingAddressFields, block);
  if (document.shippingFromCustomer) (void)GetAddressBlock(customer, kLShippingAddressFields, block);
}

// Records one checked document straight from its fields (a draft would only be written and
// deleted again). An invoice goes the road of every recorded invoice (RecordBuiltInvoice): its
// number, the customer's Balance, the stock of its managed items and its ledger posting, all or
// nothing; the questions are answered as the import always has: the customer's open credit notes
// and payments stay open. A sales order is recorded and its stock reduced. number receives the
// recorded number. False with reason set when the document could not be recorded: nothing of it
// is then left on file but its number's counter step and its items, and number is empty.
bool RecordDocument(LImportDocument& document, const LImportKind& kind, LProfile& profile, LShortString& number,
                    LShortString& reason) {
  if (kind.documentKind != kDocumentInvoice) {
    if (!RecordOrderFromFields(profile, static_cast<LOrderRecord&>(*document.record), number)) {
      reason.Assign("the document could not be recorded");
      number.Clear();
      return false;
    }
    ReduceStockForOrder(profile, number.c_str());
    return true;
  }
  LAnswers answers;
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  LInvoiceResult result;
  const LOperationOutcome outcome = RecordBuiltInvoice(
      profile, static_cast<LInvoiceRecord&>(*document.record), "", answers, result);
  number = result.number;
  if (outcome.IsSaved()) return true;
  reason.Assign(outcome.message.c_str());
  number.Clear();
  return false;
}

// Documents recorded in one store step: enough that the records they share are written once for
// many of them, few enough that the customers and items they change are not held from other
// writers for long (a step keeps their locks until it commits).
constexpr size_t kDocumentsPerStep = 32;

LXmlImportResult Import(const char* path, LProfile& profile, LImportUi& ui, const LImportKind& kind) {
  LXmlImportResult result;
  LXmlElement root;
  root.preserve = true;
  LBlockingWaitHandler wait;
  LShortString error;
  if (LLoadXmlFile(root, wait, path ? path : "", error) != 0 || !error.IsEmpty()) {
    result.reason = error;
    ShowMessage(ui, kind, result.reason.c_str(), true);
    return result;
  }
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::vector<LImportDocument> documents;
  LShortString itemsTable;
  if (!profile.IsOpen()) {
    result.reason.Assign("the business is not open");
  } else if (LCheckImportDocuments(root, kind, profile, today.c_str(), documents, result.reason) &&
             !profile.m_dataStore->OpenTable(itemsTable, "Items")) {
    result.reason.Assign("the business's items cannot be opened");
    documents.clear();
  }
  if (documents.empty()) {
    ShowMessage(ui, kind, result.reason.c_str(), false);
    return result;
  }

  // The documents are recorded a few at a time in one store step each: what they write is made
  // durable together (a record that several of them change is written once), in an order a crash
  // can stop anywhere (see LRecordStoreStep). A document that cannot be recorded ends the import
  // after the step has made the ones before it durable.
  for (size_t first = 0; first < documents.size(); first += kDocumentsPerStep) {
    const size_t end = std::min(documents.size(), first + kDocumentsPerStep);
    std::vector<std::pair<size_t, LShortString>> recorded;
    bool failed = false, saved = true;
    {
      LRecordStoreStep step;
      for (size_t i = first; i < end && !failed; ++i) {
        LShortString number;
        if (!WriteItems(documents[i], kind, itemsTable.c_str(), today.c_str())) {
          result.reason.Assign("the document's items could not be saved");
          failed = true;
        } else if (RecordDocument(documents[i], kind, profile, number, result.reason)) {
          recorded.emplace_back(i, number);
        } else {
          failed = true;
        }
      }
      if (!step.Commit()) {
        result.reason.Assign(recorded.size() > 1 ? "the documents could not be saved" : "the document could not be saved");
        failed = true;
        saved = false;  // their numbers stay listed: the documents may be on file
      }
    }
    for (auto& [index, number] : recorded) {
      result.numbers.Add(number.c_str());
      if (!saved) continue;
      KeepCustomerAddressBlocks(documents[index], profile);
      if (kind.documentKind == kDocumentInvoice) {
        ui.ShowInvoice(profile, number.c_str());
      } else {
        ui.ShowOrder(profile, number.c_str());
      }
    }
    if (!failed) continue;
    result.status = LXmlImportStatus::kFailed;
    ShowMessage(ui, kind, result.reason.c_str(), false);
    return result;
  }
  result.status = LXmlImportStatus::kImported;
  return result;
}

}  // namespace

LXmlImportResult ImportInvoicesFromXml(const char* path, LProfile& profile, LImportUi& ui) {
  return Import(path, profile, ui, kLInvoiceImport);
}

LXmlImportResult ImportOrdersFromXml(const char* path, LProfile& profile, LImportUi& ui) {
  return Import(path, profile, ui, kLOrderImport);
}

void LFormatXmlImportAnswer(const LXmlImportResult& result, bool invoices, LLongString& out) {
  if (result.status == LXmlImportStatus::kImported) {
    out.AssignText("OK");
    return;
  }
  out.AssignText("ERROR: ");
  out.Append(invoices ? kLInvoiceImport.messageTitle : kLOrderImport.messageTitle);
  if (!result.reason.IsEmpty()) {
    out.Append(": ");
    out.Append(result.reason.c_str());
  }
  if (result.status == LXmlImportStatus::kFailed && result.numbers.Count() > 0) {
    out.Append("; recorded:");
    for (uint64_t i = 0; i < result.numbers.Count(); ++i) {
      out.Append(" ");
      out.Append(result.numbers[i]);
    }
  }
  // One line, whatever the reason quotes from the file.
  for (uint64_t i = 0; i < out.Length(); ++i) {
    if (static_cast<unsigned char>(out.Data()[i]) < 32) out.Data()[i] = ' ';
  }
}
