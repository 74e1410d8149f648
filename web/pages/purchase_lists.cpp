// The purchase lists: what tells the three apart, the figures kept of the bill and bill payment
// tables, the page with its filter bar and rows, then the period forms.
#include "web/pages/purchase_lists.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/bill_links.h"
#include "business/documents/bill_list_rows.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/tax_engine.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "web/pages/list_filters.h"
#include "web/pages/list_page.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

enum class PurchaseList { kOrders, kBills, kBillPayments };

// What sets one list apart from the others. The page name also serves as the saved document's key
// and the filter bar's target, and the prefix names the list's own filter settings.
struct PurchaseListKind {
  PurchaseList list;
  const char* page;
  const char* title;
  const char* help;
  const char* filterPrefix;
};

const PurchaseListKind kPurchaseListsOrderList = {PurchaseList::kOrders, "porderlist", "Purchase Orders List",
                                     "help/porderlistweb.html", "POrderList"};
const PurchaseListKind kBillList = {PurchaseList::kBills, "billlist", "Accounts Payable", "help/accpayablelistweb.html",
                                    "BillList"};
const PurchaseListKind kBillPaymentList = {PurchaseList::kBillPayments, "billpaymentlist", "Bill Payments List",
                                           "help/billpaymentslistweb.html", "BillPaymentList"};

// Indexed by the result of GetBillPaymentStatus, so the order of the texts must follow its values.
// Callers check for 0 to 3 first and show an empty text for other results.
const char* const kBillStatus[] = {"Not Paid", "Paid", "Partially Paid", "Past Due"};

// The positions are a contract: AddOrderRow adds its cells in this order, and AddOrderFigureRows
// makes sort keys by column number, 0 for the date to 3 for the amount. Moving a column means
// changing all three places. The entry with a null name ends the table.
const LWebColumnSpec kPurchaseListsOrderColumns[] = {{"Date", 12, 0, true, nullptr},     {"Order", 8, 0, true, nullptr},
                                        {"Supplier", 20, 0, true, nullptr}, {"Amount", 14, 2, true, nullptr},
                                        {"Edit", 2, 1, false, nullptr},     {"PDF", 2, 1, false, nullptr},
                                        {nullptr, 0, 0, false, nullptr}};
// Columns 0 to 5 can be sorted, and both FigureSortKey and AddBillRow follow this order.
const LWebColumnSpec kBillColumns[] = {{"Date", 12, 0, true, nullptr},     {"Ref", 8, 0, true, nullptr},
                                       {"Supplier", 16, 0, true, nullptr}, {"Amount", 14, 2, true, nullptr},
                                       {"Due", 12, 2, true, nullptr},      {"Status", 12, 2, true, nullptr},
                                       {"Edit", 2, 1, false, nullptr},     {nullptr, 0, 0, false, nullptr}};
// FigureSortKey and AddPaymentRow follow this order. There is no Edit column; viewers apart, the
// list gains only the Delete column.
const LWebColumnSpec kPaymentColumns[] = {{"ID", 10, 0, true, nullptr},       {"Date", 10, 0, true, nullptr},
                                          {"Supplier", 20, 0, true, nullptr}, {"Method", 12, 0, true, nullptr},
                                          {"Amount", 12, 0, true, nullptr},   {"Ref", 12, 0, true, nullptr},
                                          {nullptr, 0, 0, false, nullptr}};

// One page class shows the three lists, told apart by the PurchaseListKind it is given. WriteBody
// reads the filter, sets the columns, writes the filter bar and then fills the table. Both the
// order path and the bill and payment path first work out sort keys from light figures, and then
// build full rows just for the page shown. This holds only while the keys equal those the finished
// cells would have, so a change to a row method needs the same change in the key code.
class PurchaseListPage : public LWebListPage {
 public:
  PurchaseListPage(LWebRequest& request, const PurchaseListKind& kind) : LWebListPage(request, ""), m_kind(kind) {
    SetTitle(kind.title);
    AddTopLinks(LStandardTopLinks(kind.help));
    if (kind.list == PurchaseList::kOrders) {
      // The order views are compared in lower case later on, so "Draft" in an address works like
      // "draft". The second test covers a type that is present but empty.
      m_type = LLowerAscii(m_request.Param("type", "recorded"));
      if (m_type.empty()) m_type = "recorded";
      const bool mobile = LIsMobileBrowser(m_request);
      static const char* const kCaptions[] = {"Display Recorded", "Display Draft", "Display All"};
      static const char* const kMobileCaptions[] = {"Recorded", "Draft", "All"};
      m_views.Set("porderlist", m_type, mobile ? kMobileCaptions : kCaptions);
      SetTabs(m_views.Entries());
    } else if (kind.list == PurchaseList::kBills) {
      // Unlike the order list, the bill list keeps the type's letter case, since it is just passed
      // on in links and the hidden field and does not choose the rows.
      m_type = m_request.Param("type", "Recorded");
      if (m_type.empty()) m_type = "Recorded";
    }
  }

  void WriteBody() override {
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    LListFilter filter = LReadListFilter(m_request, profile, m_kind.filterPrefix, false, LListParty::kSupplier);
    // The bill payment list of one supplier (the supplier list links to it).
    const std::string onlySupplier = m_kind.list == PurchaseList::kBillPayments ? m_request.Param("supplier") : "";
    if (!onlySupplier.empty()) filter.customer = onlySupplier;
    LTakeSavedDocument(m_request, m_kind.page, filter);
    // The context holds references to the profile and the filter, both locals of this call, so it
    // must not outlive it. Company and taxes start empty and are filled by LoadCompany for the
    // order list alone.
    RowContext context{profile, filter, LIsWebViewer(m_request), LIsMobileBrowser(m_request), onlySupplier, {}, {}};

    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    // The columns are set before any rows are added and before the sort column is asked for,
    // because both depend on them.
    SetColumns(table, context, m_kind.list);
    WriteScripts();
    // The view type travels in a hidden field, so applying a filter does not lose the chosen view.
    // Bill payments have no views.
    if (m_kind.list != PurchaseList::kBillPayments)
      m_request.Printf("<input name=type type=hidden value=\"%A\">", m_type.c_str());
    m_request.Printf("<table border=\"0\" width=\"100%%\" cellpadding=\"%d\" cellspacing=\"0\"><tr><td>",
                     m_kind.list == PurchaseList::kOrders ? 5 : 0);
    LWriteListFilterBar(*this, profile, filter, true, m_kind.page, true);
    if (!context.viewer) {
      LLongString address;
      const char* caption = "Enter Payment";
      if (m_kind.list == PurchaseList::kOrders) {
        address.AppendFormat("porderprop?onok=porderlist&oncancel=porderlist&type=%U", m_type.c_str());
        caption = "Add New Purchase Order";
      } else if (m_kind.list == PurchaseList::kBills) {
        address.AppendFormat("accpayable?onok=billlist&oncancel=billlist&type=%U", m_type.c_str());
        caption = "Enter a new Accounts Payable";
      } else {
        address.Append("billpaymentprop?onok=billpaymentlist&oncancel=billpaymentlist");
      }
      const std::string target = address.c_str();
      // The part before the question mark is the page name: "porderprop?onok=porderlist..." gives
      // "porderprop". The button is left out when that page is not served, so it does not lead
      // nowhere.
      if (LWebPageIsServed(m_request, target.substr(0, target.find('?')).c_str())) {
        m_request.Printf("&nbsp;&nbsp;&nbsp;");
        LWriteAddButtonForm(m_request, address.c_str(), caption);
      }
    }
    m_request.Printf("</td></tr></table>");

    if (m_kind.list == PurchaseList::kOrders) {
      LoadCompany(context);
      // A null folder means the table is left out: "recorded" leaves drafts null, "draft" leaves
      // recorded null, and "all" keeps both. A type that is none of these leaves both null, and
      // the list is empty.
      const char* recorded = (m_type == "recorded" || m_type == "all") && profile.m_pOrders ? profile.m_pOrders->Folder() : nullptr;
      const char* drafts =
          (m_type == "draft" || m_type == "all") && profile.m_draftPOrders ? profile.m_draftPOrders->Folder() : nullptr;
      // The slow path may follow only because a false result guarantees that no row has been added
      // yet; otherwise orders would be listed twice.
      if (!AddOrderFigureRows(context, table, recorded, drafts)) {
        if (recorded) AddOrderRows(context, table, recorded, false);
        if (drafts) AddOrderRows(context, table, drafts, true);
      }
    } else {
      LShortString folder;
      const char* name = m_kind.list == PurchaseList::kBills ? "Bills" : "BillPayments";
      // If the table cannot be opened, no rows are added, but the empty list is still written
      // below with its headings.
      if (profile.m_dataStore && profile.m_dataStore->OpenTable(folder, name)) AddFigureRows(context, table, folder.c_str());
    }
    LWriteListTable(*this, table);
  }

 private:
  // Everything the row methods need for one request, gathered once so that it is not read again
  // for each row.
  struct RowContext {
    LProfile& profile;
    const LListFilter& filter;
    bool viewer;
    bool mobile;
    std::string onlySupplier;  // the bill payment list's "supplier": its rows only, any letter case
    LShortString company;
    LTaxSettings taxes;  // for the edit links
  };

  static void SetColumns(LWebTable& table, const RowContext& context, PurchaseList list) {
    switch (list) {
      case PurchaseList::kOrders:
        table.SetColumns(kPurchaseListsOrderColumns);
        table.SetPhoneColumns({"Date", "Order", "Supplier", "Amount"});
        break;
      case PurchaseList::kBills:
        table.SetColumns(kBillColumns);
        table.SetPhoneColumns({"Date", "Ref", "Supplier", "Amount"});
        break;
      case PurchaseList::kBillPayments:
        table.SetColumns(kPaymentColumns);
        table.SetPhoneColumns({"Date", "Supplier", "Amount", "Delete"});
        break;
    }
    // The Delete column is added under the same condition as the trash cells in the row methods.
    // If the two differed, a row would have more or fewer cells than the table has columns.
    if (!context.viewer) table.AddColumn("Delete", 2, 1, false);
  }

  // When the table cannot be opened, the company name stays empty and the tax settings keep their
  // defaults. The rows are still made.
  static void LoadCompany(RowContext& context) {
    LShortString misc;
    if (!LOpenMiscTable(context.profile, misc)) return;
    LReadCompanyName(context.profile, context.company);
    LReadTaxSettings(context.profile, context.taxes);
  }

  // Whether the record of key, date and supplier is listed.
  static bool Takes(const RowContext& context, const char* key, LTime day, const char* supplier) {
    // The document just saved is listed whatever the filter says. For example, an order dated last
    // year stays visible after saving even when the filter covers this month only.
    if (!context.filter.shown.empty() && context.filter.shown == key) return true;
    if (!context.onlySupplier.empty() && strcasecmp(context.onlySupplier.c_str(), supplier) != 0) return false;
    LTime start = 0, end = 0;
    // Both end days are included. When the filter sets no period, LListFilterDays returns false
    // and the date is not tested.
    if (LListFilterDays(context.filter, &start, &end) && (day < start || day > end)) return false;
    return context.filter.customer.empty() || context.filter.customer == supplier;
  }

  // The plain way: every record of the folder is read, and each one the filter takes becomes a
  // row, leaving the sorting to the table. An unbound first record, as in an empty table, ends the
  // loop at once.
  void AddOrderRows(RowContext& context, LWebTable& table, const char* folder, bool drafts) {
    LDataTableScan scan(folder);
    LDocumentListRow shown;
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      const LDataRecord& stored = scan.Record();
      LReadDocumentListRow(stored, shown);
      LTime day = 0;
      LParseDateTime(&day, shown.date.c_str(), "00:00:00");
      if (Takes(context, stored.Key(), day, shown.supplier.c_str())) AddOrderRow(context, table, stored, shown, drafts);
    }
  }

  // The orders the filter lists, of the recorded table, the drafts table or both (a null folder is
  // left out), in the order AddOrderRows adds them, from the figures their look-up tables keep;
  // ordered by the sort keys their cells would have, so that only the orders of the page shown are
  // read and made rows. False, nothing added, for a column of links or when a table's look-up table
  // cannot be used: the caller then reads every order.
  bool AddOrderFigureRows(RowContext& context, LWebTable& table, const char* recordedFolder, const char* draftsFolder) {
    // Columns 0 to 3 hold date, order, supplier and amount. Later ones hold links and have no
    // useful key, and a negative number means no column is chosen.
    const int64_t column = table.SortColumn();
    if (column < 0 || column > 3) return false;
    // The key points into a kept figure list, and the folder is one of the two pointers passed in.
    // That is why a draft can be recognised further down by comparing pointers.
    struct Listed {
      const char* folder;
      const std::string* key;
      std::string sortKey;
    };
    // Holds the figure lists until the function returns. Without it the key pointers in listed
    // would dangle once the loop moved on to the next folder.
    std::vector<std::shared_ptr<const LFigureList>> kept;
    std::vector<Listed> listed;
    LDataRecord fields;
    LDocumentListRow shown;
    LLongString escaped;
    for (const char* folder : {recordedFolder, draftsFolder}) {
      if (!folder) continue;
      kept.push_back(LReadKeptListFigures(folder));
      // Giving up here is harmless even when the first folder has already been gone through,
      // because up to this point only local lists have been filled.
      if (!kept.back()) return false;
      for (const LDocumentFigures* entry : LFiguresInKeyOrder(*kept.back())) {
        if (!LParseListedRecord(*entry, fields)) continue;
        LReadDocumentListRow(fields, shown);
        LTime day = 0;
        LParseDateTime(&day, shown.date.c_str(), "00:00:00");
        if (!Takes(context, entry->key.c_str(), day, shown.supplier.c_str())) continue;
        // The key of the order's cell at column, as AddOrderRow makes it.
        std::string sortKey;
        // On a desktop the order cell is made by AddCellFormat, so its key is the text after %H
        // formatting. On a phone it is a link cell built from the plain key, which the other
        // branch handles.
        if (column == 1 && !context.mobile) {
          escaped.Clear();
          escaped.AppendFormat("%H", entry->key.c_str());
          sortKey = escaped.c_str();
        } else {
          const std::string text = column == 0   ? shown.date.c_str()
                                   : column == 1 ? entry->key
                                   : column == 2 ? LLowerAscii(shown.supplier.c_str())
                                                 : std::to_string(shown.total);
          // A temporary cell is built just to take its key, so the text goes through the same
          // conversion as in the finished row.
          sortKey = LWebTableCell(text.c_str(), "").key;
        }
        listed.push_back({folder, &entry->key, std::move(sortKey)});
      }
    }
    std::vector<std::string> keys;
    std::vector<int> groups;
    keys.reserve(listed.size());
    groups.reserve(listed.size());
    for (Listed& order : listed) {
      // The sort keys are moved out, which leaves those in listed empty. Its folder and key
      // members are untouched and are still used below.
      keys.push_back(std::move(order.sortKey));
      groups.push_back(order.folder == draftsFolder ? 1 : 0);
    }
    // The results are positions in listed. With 1,200 matching orders and pages of 50, 1,200 keys
    // are compared but about 50 records are read. The numeric flag for columns 0 and 1 and the
    // draft group of 1 repeat what AddOrderRow sets on each row, and must stay the same as there.
    for (size_t i : table.ShownPageOrder(keys, column <= 1, &groups)) {
      LDataRecord stored;
      // An order deleted after the figures were taken can no longer be read and is skipped, so the
      // page may come out a row short.
      if (!LReadKeptRecord(listed[i].folder, listed[i].key->c_str(), &stored)) continue;
      LReadDocumentListRow(stored, shown);
      AddOrderRow(context, table, stored, shown, listed[i].folder == draftsFolder);
    }
    return true;
  }

  // Adds the cells in the order of kPurchaseListsOrderColumns. The record itself is needed besides
  // the shown values, because the tax rates stored in it decide where the edit link leads.
  void AddOrderRow(RowContext& context, LWebTable& table, const LDataRecord& stored, const LDocumentListRow& shown,
                   bool drafts) {
    const LShortString &date = shown.date, &supplier = shown.supplier;
    // Already escaped for an address, so the links below insert it with %s. Using %U on it would
    // escape it twice.
    const std::string id = LEscapedKeyText(stored.Key());
    LLongString edit;
    LPurchaseOrderRecord order;
    order.CopyFields(stored);
    // A recorded order whose tax rates no longer match the settings opens through "ratechanged"
    // first. Drafts and viewers go straight to the order page.
    if (!context.viewer && !drafts && HaveInvoiceTaxRatesChanged(context.taxes, order))
      edit.AppendFormat("ratechanged?class=porderprop&type=%U&id=%s", m_type.c_str(), id.c_str());
    else
      edit.AppendFormat("porderprop?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    // Drafts come after every recorded order, in the order of the number after "DFT".
    if (drafts) row->SetGroup(1);
    // A phone, which shows no Edit column, opens the order from its number.
    if (context.mobile)
      row->AddLinkCell(edit.c_str(), stored.Key());
    else
      row->AddCellFormat("%H", stored.Key());
    // The key is in lower case so that "acme" and "Acme" sort together, while the cell shows the
    // name as stored.
    row->AddCellFormatWithSortKey(LLowerAscii(supplier.c_str()).c_str(), "%H", supplier.c_str());
    const int64_t total = shown.total;
    LShortString amount;
    context.profile.FormatMoney(total, amount, " ");
    // Sorting uses the raw total, since the formatted text contains separators and signs that
    // would upset the order.
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", amount.c_str());
    row->AddImageLinkCell(edit.c_str(), "edit.svg", "Edit Order");
    if (LWebPageIsServed(m_request, "generatepdf")) {
      LLongString name, address;
      name.AppendFormat("%s %s %s", context.company.c_str(), "Purchase Order", stored.Key());
      address.AppendFormat("generatepdf?type=5&key=%U&name=%U", stored.Key(), name.c_str());
      row->AddImageLinkCell(address.c_str(), "pdf.svg", "Save as PDF");
    } else {
      // The empty cell holds the PDF column's place. Without it the Delete link would move one
      // column to the left.
      row->AddCell("");
    }
    if (!context.viewer) {
      LLongString address;
      address.AppendFormat("porderdelete?type=%U&id=%s", m_type.c_str(), id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Order");
    }
    table.AddRow(std::move(row));
  }

  // The bills or bill payments the filter lists, from the figures of the table's look-up table
  // (the records themselves when it cannot be used). Of a list longer than a page only the rows of
  // the page shown are made: the records are ordered by the sort keys their cells would have, then
  // those of the page are read again.
  void AddFigureRows(RowContext& context, LWebTable& table, const char* folder) {
    // Goes through the table up to three times: once to collect keys, then either once more to
    // make every row, or once more to fetch just the page's records. The same test for the first
    // two passes keeps their selections alike.
    const auto takes = [&](const char* key, LTime day, const char* supplier) { return Takes(context, key, day, supplier); };
    const int64_t column = table.SortColumn();
    bool numeric = false, sortable = true;
    std::vector<std::string> keys, sortKeys;
    LForEachBillListRecord(folder, takes, [&](const LDataRecord& record) {
      keys.emplace_back(record.Key());
      // An entry is added for every record, even after sortable has become false, so that keys and
      // sortKeys stay the same length and share positions.
      sortKeys.emplace_back();
      sortable = sortable && FigureSortKey(context, record, column, sortKeys.back(), &numeric);
    });
    // With pages of 50, a list of 50 takes this way and one of 51 goes on below. A page size of 0,
    // or a column without keys, also makes every row here and leaves the ordering to the table.
    if (!sortable || table.PageRows() == 0 || keys.size() <= table.PageRows()) {
      LForEachBillListRecord(folder, takes, [&](const LDataRecord& record) { AddFigureRow(context, table, record); });
      return;
    }
    const std::vector<size_t> order = table.ShownPageOrder(sortKeys, numeric);
    // Maps a record's key to its place on the page. If order is {7, 2}, then keys[7] goes to slot
    // 0 and keys[2] to slot 1.
    std::unordered_map<std::string, size_t> slots;
    for (size_t i = 0; i < order.size(); ++i) slots.emplace(keys[order[i]], i);
    std::vector<LDataRecord> shown(order.size());
    // Records arrive in the table's order, not the page's, so each is copied into its slot instead
    // of becoming a row at once. The first function lets through just the keys in slots, so the
    // lookup by key finds an existing entry.
    LForEachBillListRecord(
        folder, [&](const char* key, LTime, const char*) { return slots.count(key) != 0; },
        [&](const LDataRecord& record) {
          LDataRecord& slot = shown[slots[record.Key()]];
          slot.CopyFields(record);
          slot.SetKeys(record.Key(), record.Key());
        });
    // A slot whose record disappeared between the passes still has an empty key, and is left out.
    for (const LDataRecord& record : shown)
      if (*record.Key()) AddFigureRow(context, table, record);
  }

  // The sort key of the record's cell at column, as AddBillRow or AddPaymentRow makes the cell,
  // and whether the rows order that column as numbers. False for a column of links or none.
  bool FigureSortKey(const RowContext& context, const LDataRecord& record, int64_t column, std::string& key,
                     bool* numeric) const {
    // Both lists have six sortable columns, 0 to 5, so one range check serves them.
    if (column < 0 || column > 5) return false;
    LLongString escaped;
    // There are two kinds of key. Cells added with AddCellFormat sort by their formatted text,
    // which escape produces; cells given a separate sort key, and link cells, go through
    // LWebTableCell, which keyed produces. Each column below must use the kind that its row method
    // uses.
    const auto escape = [&](const char* text) {
      escaped.AppendFormat("%H", text);
      key = escaped.c_str();
    };
    const auto keyed = [&](const std::string& text) { key = LWebTableCell(text.c_str(), "").key; };
    if (m_kind.list == PurchaseList::kBills) {
      LDocumentListRow shown;
      LReadDocumentListRow(record, shown);
      *numeric = column <= 1;
      if (column == 0) {
        keyed(shown.date.c_str());
      } else if (column == 1) {
        if (context.mobile)
          keyed(record.Key());
        else
          escape(record.Key());
      } else if (column == 2) {
        keyed(LLowerAscii(shown.supplier.c_str()));
      } else if (column == 3) {
        keyed(std::to_string(shown.total));
      } else if (column == 4) {
        // A draft counts as owing nothing, as in AddBillRow, so drafts sort together with bills
        // that have nothing left to pay.
        keyed(std::to_string(shown.draftMark ? 0 : BillAmountDue(context.profile, record)));
      } else {
        // The status depends on the current time as well as on the record, so it is worked out for
        // each request and not kept with the figures.
        const int status = GetBillPaymentStatus(context.profile, record, time(nullptr));
        escape(status >= 0 && status <= 3 ? kBillStatus[status] : "");
      }
      return true;
    }
    LPaymentListRow shown;
    LReadPaymentListRow(record, shown);
    *numeric = column == 1;
    if (column == 0) {
      // A throwaway row makes the integer key exactly as AddPaymentRow's first cell would, and the
      // key is copied out before the row goes.
      LWebTableRow row;
      row.AddCellWithIntSortKey(static_cast<int32_t>(LParseDigitsInText(record.Key())), "");
      key = row.Cells().front()->key;
    } else if (column == 1) {
      keyed(shown.date.c_str());
    } else if (column == 2) {
      keyed(LLowerAscii(shown.supplier.c_str()));
    } else if (column == 3) {
      escape(shown.billMethod.c_str());
    } else if (column == 4) {
      keyed(std::to_string(shown.amount));
    } else {
      escape(shown.bills.c_str());
    }
    return true;
  }

  void AddFigureRow(RowContext& context, LWebTable& table, const LDataRecord& record) {
    if (m_kind.list == PurchaseList::kBills)
      AddBillRow(context, table, record);
    else
      AddPaymentRow(context, table, record);
  }

  // Adds the cells in the order of kBillColumns. Changes to the text or sort key of a cell have to
  // be repeated in FigureSortKey, or a long list would be paged in a different order from a short
  // one.
  void AddBillRow(RowContext& context, LWebTable& table, const LDataRecord& bill) {
    LDocumentListRow shown;
    LReadDocumentListRow(bill, shown);
    const LShortString &date = shown.date, &supplier = shown.supplier;
    const std::string id = LEscapedKeyText(bill.Key());
    LLongString edit;
    edit.AppendFormat("accpayable?type=%U&id=%s&oldrate=false", m_type.c_str(), id.c_str());
    auto row = std::make_unique<LWebTableRow>();
    row->AddNumericSortColumn(0);
    row->AddNumericSortColumn(1);
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    // The phone columns leave out Edit, so there the bill is opened from its number.
    if (context.mobile)
      row->AddLinkCell(edit.c_str(), bill.Key());
    else
      row->AddCellFormat("%H", bill.Key());
    row->AddCellFormatWithSortKey(LLowerAscii(supplier.c_str()).c_str(), "%H", supplier.c_str());
    const int64_t total = shown.total;
    LShortString text;
    context.profile.FormatMoney(total, text, " ");
    row->AddCellFormatWithSortKey(std::to_string(total).c_str(), "%H", text.c_str());
    const bool draft = shown.draftMark;
    const int64_t due = draft ? 0 : BillAmountDue(context.profile, bill);
    text.Clear();
    // An amount is shown only when something is still owed. A bill with 0 due has an empty cell
    // but still sorts by the key "0".
    if (due > 0) context.profile.FormatMoney(due, text, " ");
    row->AddCellFormatWithSortKey(std::to_string(due).c_str(), "%H", text.c_str());
    const int status = GetBillPaymentStatus(context.profile, bill, time(nullptr));
    row->AddCellFormat("%H", status >= 0 && status <= 3 ? kBillStatus[status] : "");
    row->AddImageLinkCell(edit.c_str(), "edit.svg", "Edit Bill");
    if (!context.viewer) {
      LLongString address;
      address.AppendFormat("billdelete?type=%U&id=%s", m_type.c_str(), id.c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Bill");
    }
    table.AddRow(std::move(row));
  }

  // Adds the cells in the order of kPaymentColumns, with FigureSortKey as its counterpart for the
  // keys. The row has no edit link.
  void AddPaymentRow(RowContext& context, LWebTable& table, const LDataRecord& payment) {
    LPaymentListRow shown;
    LReadPaymentListRow(payment, shown);
    const LShortString &date = shown.date, &supplier = shown.supplier, &method = shown.billMethod;
    const LLongString& bills = shown.bills;
    const int64_t amount = shown.amount;
    LShortString amountText;
    context.profile.FormatMoney(amount, amountText, " ");
    auto row = std::make_unique<LWebTableRow>();
    // Only the date is declared numeric here. The ID column instead gets an integer key taken from
    // the digits in the payment's key.
    row->AddNumericSortColumn(1);
    LLongString key;
    key.AppendFormat("%H", payment.Key());
    row->AddCellWithIntSortKey(static_cast<int32_t>(LParseDigitsInText(payment.Key())), key.c_str());
    row->AddCellFormatWithSortKey(date.c_str(), "%H", date.c_str());
    row->AddCellFormatWithSortKey(LLowerAscii(supplier.c_str()).c_str(), "%H", supplier.c_str());
    row->AddCellFormat("%H", method.c_str());
    row->AddCellFormatWithSortKey(std::to_string(amount).c_str(), "%H", amountText.c_str());
    row->AddCellFormat("%H", bills.c_str());
    if (!context.viewer) {
      LLongString address;
      address.AppendFormat("billpaymentdelete?id=%s", LEscapedKeyText(payment.Key()).c_str());
      row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete Payment");
    }
    table.AddRow(std::move(row));
  }

  // A reference to one of the constants at the top of the file, which live as long as the program
  // does.
  const PurchaseListKind& m_kind;
  // The chosen view, repeated in the links and the hidden field so that it survives going to a
  // document and back. It stays empty for bill payments.
  std::string m_type;
  LDocumentViewTabs m_views;
};

}  // namespace

// Each of the three handlers builds its own page for the request, so no list state is shared
// between connections.
void HandlePurchaseOrderList(LWebRequest& request) {
  PurchaseListPage page(request, kPurchaseListsOrderList);
  page.Serve();
}

void HandleBillList(LWebRequest& request) {
  PurchaseListPage page(request, kBillList);
  page.Serve();
}

void HandleBillPaymentList(LWebRequest& request) {
  PurchaseListPage page(request, kBillPaymentList);
  page.Serve();
}
