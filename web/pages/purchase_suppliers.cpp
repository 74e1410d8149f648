// The supplier list, the supplier details form and the supplier information form.
#include "web/pages/purchase_suppliers.h"

#include <memory>
#include <string>
#include <utility>

#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "contacts/suppliers.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Serves the supplier list, the details form and the opening balance form. The list turns each
// supplier summary into a table row whose links carry the supplier's key. Both forms derive from
// SupplierFormPage, whose constructor settles the id, opens the business and loads the stored
// values before BuildForm, WriteBody or OnSubmit use them. The session value "id" connects the
// pages: unless the list cleared it, a form opened for a new supplier would take up the last one
// edited. The details form saves through SaveSupplierSheet, the other through SaveSupplier, and
// LShowFormOutcome reports an outcome on the form.
constexpr LStandardTopLinks kPurchaseSuppliersListLinks("help/supplierslist.html");

// The top links of the two forms; the help page differs.
void AddSupplierTopLinks(LWebPage& page, const char* help) {
  const bool mobile = LIsMobileBrowser(page.Request());
  LAddFormTopLinks(page, LStandardTopLinks("supplierlist", mobile ? "Suppliers" : "Suppliers List", help));
}

// A viewer's forms keep "Save Changes" disabled.
constexpr const char kPurchaseSuppliersPrivilegeScript[] =
    "var nPrivileges = %d;\n"
    "function doOnLoad() {var inputs = document.getElementsByTagName('input'); for (var i = 0; i < inputs.length; "
    "i++) {if (inputs[i].value == 'Save Changes') inputs[i].disabled = (nPrivileges == 3);}}\n"
    "window.onload = doOnLoad;";

// Builds the whole table in WriteBody, in one pass over the supplier summaries. Without an open
// business the body ends before anything is written. Viewers get neither the Delete column nor the
// button for a new supplier.
class SupplierListPage : public LWebPage {
 public:
  explicit SupplierListPage(LWebRequest& request) : LWebPage(request, "Suppliers List") {
    AddTopLinks(kPurchaseSuppliersListLinks);
    m_request.Session().SetValue("id", "");
  }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    static const LWebColumnSpec kColumns[] = {{"Supplier", 17, 0, true, nullptr},
                                              {"Accounts Payable", 12, 2, true, nullptr},
                                              {"Due Date", 12, 1, true, nullptr},
                                              {"Edit", 2, 1, false, nullptr},
                                              {nullptr, 0, 0, false, nullptr}};
    table.SetColumns(kColumns);
    // The column and the cell that addRow appends hang on the same viewer test; if only one of
    // them changed, rows and headings would no longer have the same number of cells.
    if (!viewer) table.AddColumn("Delete", 2, 1, false);
    // The supplier's name opens it, so a phone does without the Edit column.
    table.SetPhoneColumns({"Supplier", "Accounts Payable", "Due Date", "Delete"});
    LShortString text;
    auto addRow = [&](const char* key, const char* name, int64_t balance, const char* oldestDue) {
      auto row = std::make_unique<LWebTableRow>();
      row->AddNumericSortColumn(1);
      row->AddNumericSortColumn(2);  // the due date, by its digits as the customer list orders it
      LLongString address;
      address.AppendFormat("supplierprop?id=%U", key);
      // The sort key is the name cut to kMaxKeyBytes, while the cell itself shows the full name.
      row->AddCellFormatWithSortKey(std::string(name).substr(0, LWebTableRowBase::kMaxKeyBytes).c_str(),
                                    "<a href=\"%A\">%H</a>&nbsp;&nbsp;", address.c_str(), name);
      profile.FormatMoney(balance, text);
      // Sorting goes by the plain integer balance, because the formatted text may hold separators
      // or a currency sign that would not compare as a number.
      row->AddCellFormatWithSortKey(std::to_string(balance).c_str(), "%H", text.c_str());
      row->AddCellFormat("%H", oldestDue);
      row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit Supplier");
      if (!viewer) {
        address.Clear();
        address.AppendFormat("supplierdelete?id=%U", key);
        row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete");
      }
      table.AddRow(std::move(row));
    };
    // Naming the result in the loop's own initializer keeps it alive until the last row is added;
    // addRow is handed pointers into its strings.
    for (const auto kept = ListSupplierSummaries(profile); const LSupplierSummary& s : *kept)
      addRow(s.key.c_str(), s.name.c_str(), s.balance, s.oldestDue.c_str());
    if (!viewer) LWriteAddButtonForm(m_request, "supplierprop?onok=supplierlist&oncancel=supplierlist", "Add New Supplier");
    LWriteListTable(*this, table);
  }
};

// What the two forms share: the supplier of the request (or of the session), the business, the
// title, the return targets and the privilege script.
class SupplierFormPage : public LWebFormPage {
 public:
  SupplierFormPage(LWebRequest& request, const char* help) : LWebFormPage(request, 0) {
    // An id longer than 259 bytes is cut, so it is looked up, shown and saved in that cut form
    // throughout the page.
    m_id = std::string(m_request.Param("id")).substr(0, 259);
    if (m_id.empty()) {
      m_id = m_request.Session().GetValue("id");
      // The id taken from the session is put back into the request's parameters, so that code
      // reading "id" from the request sees the same supplier as m_id.
      m_request.Params().Set("id", m_id.c_str());
    }
    SetTitle(m_id.empty() ? "Add New Supplier" : "Edit Supplier");
    SetDefaultTargets("supplierlist", "supplierlist");
    okCaption = "Save Changes";
    AddSupplierTopLinks(*this, help);
    AddScriptFormat(kPurchaseSuppliersPrivilegeScript, LWebScriptPrivilege(m_request));
    m_opened = LOpenSessionBusiness(m_request, m_profile);
    // The tests run in this order because the read needs an open business and an id. m_stored is
    // filled by the last one, so the forms use it as a supplier's values only while m_exists is
    // true.
    m_exists = m_opened && !m_id.empty() && ReadSupplierSheetValues(m_profile, m_id.c_str(), m_stored);
  }

 protected:
  // The read-only row of a figure.
  void WriteFigure(int id, const char* label) {
    m_request.Printf("<tr><td>%H</td><td><input type=text name=%d id=%d value='%A' size=24 readonly class=readonly>"
                     "</td></tr>",
                     label, id, id, GetFieldText(id));
  }
  void WriteFormLink(const char* address, const char* caption) {
    m_request.Printf("<tr><td></td><td><a href=\"%A\">%H</a></td></tr>", address, caption);
  }
  std::string m_id;
  LProfile m_profile;
  LSupplierSheetValues m_stored;
  bool m_opened = false;
  bool m_exists = false;
};

// Edits an existing supplier or creates one when m_id is empty. BuildForm fills the fields and
// notes their starting state in m_formBase, WriteBody posts that state along as "formbase", and
// OnSubmit hands it to the save.
class SupplierPropPage : public SupplierFormPage {
 public:
  explicit SupplierPropPage(LWebRequest& request) : SupplierFormPage(request, "help/supplier.html") {
    if (!m_id.empty()) m_request.Session().SetValue("id", m_id.c_str());
  }

  void BuildForm() override {
    if (!m_exists) return;
    LWriteFormFields(*this, m_profile, SupplierFormFields(), m_stored, kSupplierDetailsForm);
    // The fields are read back right after they were written, so the form base compares the stored
    // values with what the fields really show. ReadSheet therefore has to run after
    // LWriteFormFields.
    LSupplierSheetValues shown;
    ReadSheet(shown);
    m_formBase = LFormBaseText(SupplierFormFields(), m_id.c_str(), m_stored, shown);
  }

  void WriteBody() override {
    const bool mobile = LIsMobileBrowser(m_request);
    WriteHiddenField("id", m_id.c_str());
    WriteHiddenField("formbase", m_formBase.c_str());
    LWritePartyNameRows(*this, mobile, "Supplier Name:");
    LWritePartyPhoneRows(*this, mobile);
    WriteTextField(2015, "VAT registration number:", 259, 24);
    WriteCheckBox(2013, "Set tax exempt for this supplier");
    WriteTextField(2014, "Additional Info:", 259, 24);
    if (!m_id.empty()) {
      LLongString info;
      info.AppendFormat("supplierinfo?id=%U", m_id.c_str());
      WriteFormLink(info.c_str(), "Additional Info");
    }
  }

  bool OnSubmit() override {
    if (!m_opened) return true;
    if (!m_id.empty() && !m_exists) return true;            // a supplier that has gone stores nothing
    LSupplierSheetValues values;
    ReadSheet(values);
    // A form for an existing supplier must bring back the base it was opened with; if that cannot
    // be read, nothing is saved. A new supplier has no stored values to merge with and skips this.
    if (m_exists && !ReadPostedFormBase(m_id.c_str(), "supplier", values.formBase)) return false;
    LShortString key(m_id.c_str());
    const LOperationOutcome outcome = SaveSupplierSheet(m_profile, values, LAnswers(), key);
    if (!outcome.IsSaved())
      return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(SupplierFormFields(), kSupplierDetailsForm));
    // The key goes into the save as the posted id, empty for a new supplier, and whatever key it
    // holds afterwards becomes the session's supplier.
    m_request.Session().SetValue("id", key.c_str());
    return true;
  }

 private:
  // The details as the fields hold them; the payment terms, which this form does not show, as
  // stored (a new supplier's defaults).
  void ReadSheet(LSupplierSheetValues& values) {
    LReadFormFields(*this, m_profile, SupplierFormFields(), values, kSupplierDetailsForm);
    LSupplierPageValues& page = values.page;
    if (m_exists) {
      page.paymentTerms = m_stored.page.paymentTerms;
      page.paymentTermsDays = m_stored.page.paymentTermsDays;
      values.info = m_stored.info;
    }
    // Cleared last, since the copy of m_stored.info above brings its own flag along. The other
    // form sets the flag before saving, because there the opening balance is what was edited.
    values.info.opened = false;
  }

  std::string m_formBase;
};

// Shows and changes the figures of an existing supplier. Unlike the details form it has no case
// for a new one: without a stored supplier the fields stay blank and a submission stores nothing.
class SupplierInfoPage : public SupplierFormPage {
 public:
  explicit SupplierInfoPage(LWebRequest& request) : SupplierFormPage(request, "help/supplierinfoweb.html") {}

  void BuildForm() override {
    if (!m_exists) return;
    LDataRecord supplier;
    // The balance, oldest due date and last order come from the supplier's record itself, not from
    // m_stored, so a record that fails to load leaves the whole form unfilled.
    if (!supplier.Load(m_profile.m_suppliers->Folder(), m_id.c_str())) return;
    LWriteFormFields(*this, m_profile, SupplierFormFields(), m_stored, kSupplierInfoForm);
    LContactSummary summary;
    LReadContactSummary(supplier, summary);
    LShortString text;
    m_profile.FormatMoney(summary.balance, text, " ");
    SetFieldText(2002, text.c_str());
    SetFieldText(2004, summary.oldestDue.c_str());
    SetFieldText(2005, summary.lastOrder.c_str());
  }

  void WriteBody() override {
    WriteHiddenField("id", m_id.c_str());
    WriteTextField(2001, "Opening Balance:", 30, 24);
    WriteFigure(2002, "Balance Due:");
    WriteFigure(2004, "Oldest Date Due:");
    WriteFigure(2005, "Last Order");
    LLongString details;
    details.AppendFormat("supplierprop?id=%U", m_id.c_str());
    WriteFormLink(details.c_str(), "Main Options");
  }

  // The opening balance typed, with the balance put right from the bills; the payables account's
  // opening balance moves by the change. Details are saved as they are stored.
  bool OnSubmit() override {
    if (!m_exists) return true;
    // Starting from a copy of the stored values means that only the fields of kSupplierInfoForm
    // are overwritten by the form; the rest goes back as it was read.
    LSupplierSheetValues values = m_stored;
    LReadFormFields(*this, m_profile, SupplierFormFields(), values, kSupplierInfoForm);
    values.info.opened = true;
    LAnswers answers;
    // The answer is given in advance, as this form has no step in which the user could be asked
    // about the balance update.
    answers.Set(LQuestion::kSupplierBalanceUpdate, true);
    LShortString key(m_id.c_str());
    const LOperationOutcome outcome = SaveSupplier(m_profile, values.page, values.info, answers, key);
    return LShowFormOutcome(*this, m_profile, outcome, LFormOutcomeFields(SupplierFormFields(), kSupplierInfoForm));
  }
};

}  // namespace

void HandleSupplierList(LWebRequest& request) { LServeWebPage<SupplierListPage>(request); }

void HandleSupplierProp(LWebRequest& request) { LServeWebPage<SupplierPropPage>(request); }

void HandleSupplierInfo(LWebRequest& request) { LServeWebPage<SupplierInfoPage>(request); }
