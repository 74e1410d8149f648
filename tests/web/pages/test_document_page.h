#pragma once
// A document page built only into the tests and the benchmark: the item table of the page base
// with its buttons and total lines, on the session's business. "rows=N" fills N rows from the
// catalogue in table order (quantity 1 + row % 3); a submission with "Record" checks the posted
// rows and records an invoice for the customer "Acme" through RecordInvoice, then goes to
// "testdocument?recorded=NUMBER"; a refusal shows its message as the form error.
//
// Header-only, free of the test framework.

#include <ctime>
#include <string>

#include "business/documents/invoice_recording.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/table_scan.h"
#include "web/pages/item_table.h"
#include "web/server/page_registry.h"

// A new invoice for "Acme" dated today, numbered by the business.
inline LInvoiceValues LTestAcmeInvoice() {
  LInvoiceValues values;
  values.customer = "Acme";
  LShortString today;
  LFormatDate(time(nullptr), today);
  values.date = today;
  values.useNextNumber = true;
  return values;
}

class LTestDocumentPage : public LWebSessionFormPage {
 public:
  explicit LTestDocumentPage(LWebRequest& r) : LWebSessionFormPage(r, false) {
    okCaption = "Record";
    SetTitle("Test document");
    AddScriptFormat("var iNoDiscountFixedItem = %d;\nvar szDiscountPercentageButton = \"%d\";\n", kLNoFixedDiscountRow,
                    236);
    AddScriptText("var bAllowEditing = true;\nvar szDiscountText = 'Discount';\n");
  }

  void BuildForm() override {
    const int rows = std::max(0, std::min(kLMaxItemRows, m_request.ParamInt("rows", 0)));
    m_request.Params().Set("iRowLength", std::to_string(rows).c_str());
    LShortString items;
    int i = 0;
    if (rows > 0 && Business().m_dataStore && Business().m_dataStore->OpenTable(items, "Items")) {
      LDataRecord item;
      LShortString price;
      LLongString description;
      for (LDataRecordIterator scan(items.c_str(), &item); item.IsBound() && i < rows; scan.Next(&item), ++i) {
        item.GetLongString("Description", "", description);
        Business().FormatMoney(item.GetInt64("Value", 0), price);
        SetItemRowFields(item.Key(), description.c_str(), "Default", price.c_str(), 1 + i % 3, 0,
                         LItemRowId(i, 0), false);
      }
    }
    for (; i < rows; ++i) SetItemRowFields("", "", "Default", "", 0, 0, LItemRowId(i, 0), false);
  }

  void WriteBody() override {
    const bool hide = m_request.ParamInt("hidediscount", 0) != 0;
    AddScriptFormat("var bDontShowDiscountColumn = %s;\nvar iDiscountFixed = %d;\n", hide ? "true" : "false",
                    kLNoFixedDiscountRow);
    WriteHiddenField("origid", m_request.Param("origid"));
    m_request.Printf("<tr><td>Tax:</td><td><select name=123 id=123 data-onchange=\"pdlCustomerTaxSelChange();\">"
                     "<option value='0$Default'>Default</option><option value='1$Exempt'>Exempt</option></select></td></tr>");
    m_request.Printf("<tr><td>Shipping Costs:</td><td><input name=138 id=138 value='' data-onblur='doChangeShippingCost();'></td></tr>");
    std::vector<std::string> shippingTaxes = m_taxChoices;
    if (shippingTaxes.size() > 1) shippingTaxes.erase(shippingTaxes.begin());  // "None" and the rates
    m_request.Printf("<tr><td>Shipping Tax:</td><td><select name=215 id=215 data-onchange='doChangeShippingCost();'>");
    WriteSelectOptions(shippingTaxes, "");
    m_request.Printf("</select></td></tr>");
    WriteItemTable(m_request.ParamInt("iRowLength", 0), hide, m_request.ParamInt("readonly", 0) != 0);
    for (const char* id : {"textst", "textsc", "text1", "text2", "textt"})
      m_request.Printf("<tr><td colspan=2><div id=\"%s\" style=\"visibility:hidden\" align=\"right\"><b></b></div></td></tr>", id);
    m_request.Printf(
        "<tr><td colspan=2><input type=button id=148 value='Add Item' data-onclick='doAddRow(0);'>"
        "<input type=button id=235 value='Add Flat Discount' data-onclick='doAddRow(1);'>"
        "<input type=button id=236 value='Add Percentage Discount' data-onclick='doAddRow(2);'>"
        "<input type=button id=237 value='Add Discount per Item' data-onclick='showDiscountColumn();'></td></tr>");
    WriteHiddenField("iDiscountFixed", std::to_string(kLNoFixedDiscountRow).c_str());
  }

  bool OnSubmit() override {
    LPostedItemRows rows;
    if (!ValidateItemRows(rows)) return false;
    LInvoiceValues values = LTestAcmeInvoice();
    values.taxExempt = GetFieldInt(123) == 1;
    values.shippingCost = GetFieldText(138);
    values.shippingTaxName = *GetFieldSelectedText(215) ? GetFieldSelectedText(215) : "None";
    values.lines = rows.lines;
    values.fixedPercentageLine = rows.fixedPercentageLine;
    LInvoiceResult result;
    LAnswers answers;
    const LOperationOutcome outcome = RecordInvoice(Business(), values, answers, result);
    if (!outcome.IsSaved()) {
      ShowFormError(outcome.kind == LOutcomeKind::kQuestion ? outcome.message.c_str() : outcome.message.c_str());
      return false;
    }
    Redirect((std::string("testdocument?recorded=") + result.number.c_str()).c_str());
    return true;
  }
};

inline void LRegisterTestDocumentPage(LWebPageRegistry& registry) {
  registry.Register("testdocument", LServeWebPage<LTestDocumentPage>, kLPageNeedsSession);
}
