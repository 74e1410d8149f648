// The item table of document pages: the page base's construction (business, privilege, the one
// reading of the catalogue into the script data), the table writers, the editable drop-down
// fields, then the posted rows read into lines, their checks and the filling of one row.
#include "web/pages/item_table.h"

#include "web/pages/document_form.h"


#include <cmath>
#include <cstring>

#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "web/pages/page_helpers.h"
#include "web/users/web_accounts.h"

namespace {

// A column heading: the business's title, or the title's default when the business left it empty,
// so that no heading stands blank over its cells.
std::string HeadingOf(const LShortString& title, const LShortString& fallback) {
  return title.IsEmpty() ? fallback.c_str() : title.c_str();
}

// The result becomes the script variable szDeleteRowQuestion, written by the constructor. A page
// name that matches none of the four tests gets the invoice wording, so a new document page needs
// a line here to name its own kind.
const char* DeleteQuestion(const char* page) {
  if (strcmp(page, "quoteprop") == 0) return "Are you sure you want to delete the selected item(s) from the quote?";
  if (strcmp(page, "orderprop") == 0) return "Are you sure you want to delete the selected item(s) from the order?";
  if (strcmp(page, "porderprop") == 0)
    return "Are you sure you want to delete the selected item(s) from the purchase order?";
  if (strcmp(page, "creditnoteprop") == 0)
    return "Are you sure you want to delete the selected item(s) from the credit note?";
  return "Are you sure you want to remove the selected item(s) from the invoice?";
}

// The posted text of a row field, cut to 259 bytes as every form field text is.
void RowText(const LStringMap& params, int id, LShortString& out) {
  // An absent field reads as "", so the reader treats a missing field and an empty one alike.
  const char* value = LGetMapValue(params, std::to_string(id).c_str(), "");
  out.Assign(value);
}

}  // namespace

// ---- Construction ----

LWebSessionFormPage::LWebSessionFormPage(LWebRequest& request, bool purchase)
    : LWebFormPage(request, 0),
      m_purchase(purchase),
      m_mobile(LIsMobileBrowser(request)),
      m_oldRates(strncmp(request.Param("oldrate"), "true", 4) == 0),
      m_itemScript(1 << 16) {
  // Has to come before the rest of the body: the currency digits, the tax settings and the symbols
  // below are read from m_profile. A failed open does not stop the page; it leaves m_catalogue
  // null and the script's item list empty.
  m_businessOpen = m_profile.Open(request.Session().GetValue("profile"));
  {
    LShortString table;
    LDataRecord account;
    LWebAccountFields fields;
    // m_privilege keeps its initial 0 unless both the accounts table and the session's account
    // record are found; PrivilegeOr(0) applies the same fallback to a record without a privilege.
    if (LOpenWebAccountsTable(table) && LoadRequestWebAccount(request.Session().Values(), account, table.c_str())) {
      LReadWebAccount(account, fields);
      m_privilege = fields.PrivilegeOr(0);
    }
  }
  // The aItems array is opened here and closed further down, so that it is valid script even when
  // no entries go in between, as with a closed business or a submission.
  m_itemScript.AppendFormat("var nPrivileges = %d;\nvar aItems = [", m_privilege);
  const int currencyDigits = m_profile.CurrencyDigits();
  // A submission is answered with a script, never with the page: its catalogue needs no script.
  const bool submission = *request.Param("submit") || *request.Param("submitdef");
  if (m_businessOpen) {
    // Taken for a submission as well, though its script entries are then skipped:
    // HasUnknownItemCodes looks the posted codes up in it.
    m_catalogue = LItemCatalogueOf(m_profile);
    if (!submission) m_itemScript.Append(m_catalogue->ScriptEntries(m_profile, m_purchase)->c_str());
    m_itemCodes.reserve(m_catalogue->items.size());
    for (const LCatalogueItem& item : m_catalogue->items) m_itemCodes.push_back(item.code);
  }
  m_itemScript.Append("];\nvar aItemTax = [");
  LTaxSettings taxes;
  LReadTaxSettings(m_profile, taxes);
  // One list feeds both the script array aItemTax and the tax drop-down of each row, so an index
  // means the same choice in the browser and in the option values of WriteSelectOptions.
  m_taxChoices = LTaxChoiceTexts(taxes);
  for (size_t i = 0; i < m_taxChoices.size(); ++i)
    m_itemScript.AppendFormat("%s\"%J\"", i ? "," : "", m_taxChoices[i].c_str());
  const char* symbol = m_profile.CurrencySymbol();
  // iTaxRatesCount counts the rates of the settings, not the entries of aItemTax, and
  // nCurrencySymbolLength counts the bytes of the symbol, since strlen does.
  m_itemScript.AppendFormat(
      "];\nvar iTaxRatesCount = %d;\nvar iDefaultTaxRate = 0;\n"
      "var cDecimalCharacter = \"%J\";\nvar iCurrencyDigits = %d;\nvar szCurrencySymbol = \"%J\";\n"
      "var szThousandsSymbol = \"%J\";\nvar iCurrencyOrder = %d;\nvar nCurrencySymbolLength = %d;\n"
      "var iNumberOfDigitsAfterDecimalPoint = %d;\nvar bSmallScreen = %s;\nvar szDeleteRowQuestion = \"%J\";\n",
      int(taxes.rates.size()), m_profile.DecimalSymbol(), currencyDigits, symbol, m_profile.ThousandsSymbol(),
      m_profile.CurrencyOrder(), int(strlen(symbol)), m_profile.NumberDigits(), m_mobile ? "true" : "false",
      DeleteQuestion(request.PageName()));
  // The script must be complete at this point: the page receives the text as it stands, and the
  // builder is emptied right after.
  AddScriptText(m_itemScript.c_str());
  m_itemScript.Assign("");
}


// Tests for the two privileges that may edit rather than for a viewer value, so an unknown or
// unset privilege falls on the restricted side.
bool LWebSessionFormPage::IsViewer() const { return m_privilege != kLPrivAdministrator && m_privilege != kLPrivUser; }

void LWebSessionFormPage::WritePage() {
  LWebFormPage::WritePage();
  IncludeScriptFile("itemtable.js");
}

// ---- The table ----

int LWebSessionFormPage::WriteItemTableHeader(bool hideDiscount, bool readOnly) {
  LItemColumnTitles titles, defaults;
  LReadItemColumnTitles(m_profile, titles);
  // Reading the titles from an empty record yields the defaults, which HeadingOf falls back on for
  // a title the business left blank.
  LReadItemColumnTitles(LDataRecord(), defaults);
  // A hidden column is still written, with display:none, instead of being left out. The rows do
  // the same with their cells, which keeps the two in step.
  struct Column {
    std::string title;
    const char* width;
    const char* align;
    bool hidden;
  };
  std::vector<Column> columns = {
      {HeadingOf(titles.quantity, defaults.quantity), "20%", "center", false},
      {HeadingOf(titles.itemCode, defaults.itemCode), "20%", "center", false},
      {HeadingOf(titles.description, defaults.description), "25%", "left", false},
      {m_mobile ? "Value" : HeadingOf(titles.unitPrice, defaults.unitPrice), "30%", "right", false},
      {HeadingOf(titles.discount, defaults.discount), "30%", "right", m_mobile || hideDiscount},
      // A phone's rows keep the tax cell, hidden: so does the header, so that every heading stands
      // over its cells.
      {HeadingOf(titles.taxName, defaults.taxName), "20%", "center", m_mobile},
  };
  columns.push_back({m_mobile ? "Total" : HeadingOf(titles.total, defaults.total), "20%", "center", false});
  const bool deleteColumn = !readOnly && !IsViewer();
  if (deleteColumn) columns.push_back({m_mobile ? "" : "Delete", "2%", "center", false});
  m_request.Printf(
      "<table align=center width=\"100%%\" cellpadding=2 cellspacing=0 class=hltbl><tr class='hlhtr itemhead'>");
  for (const Column& c : columns) {
    m_request.Printf("<td%s%s align=%s class=hlhtd%s><b>&nbsp;%H&nbsp;</b></td>", m_mobile ? "" : " width=",
                     m_mobile ? "" : c.width, c.align, c.hidden ? " style=\"display:none\"" : "", c.title.c_str());
  }
  // The caller uses the count as the colspan of the empty-list row. An editable table without
  // discounts gives 6 + 1 = 7, a read-only one with discounts 7 + 0 = 7.
  return (hideDiscount ? 6 : 7) + (deleteColumn ? 1 : 0);
}

void LWebSessionFormPage::WriteItemTable(int rows, bool hideDiscount, bool readOnly) {
  // Keeps the count within what can be posted back: LReadPostedItemRows refuses a negative
  // iRowLength and one above kLMaxItemRows.
  if (rows < 0) rows = 0;
  if (rows > kLMaxItemRows) rows = kLMaxItemRows;
  m_request.Printf("<tr><td colspan=2>");
  const int columns = WriteItemTableHeader(hideDiscount, readOnly);
  for (int i = 0; i < rows; ++i) {
    // Each row starts by closing the one before it. The first closes the heading row, which
    // WriteItemTableHeader leaves open, and the closing tags after the loop end the last, so a row
    // writer must not close its own.
    m_request.Printf(i == 0 || i % 2 == 0 ? "</tr><tr class=tr1>" : "</tr><tr class=tr0>");
    WriteItemRow(LItemRowId(i, 0), hideDiscount, readOnly);
  }
  if (rows == 0)
    m_request.Printf("</tr><tr height=20><td colspan=%d align=center class=hltd>There are no items in this list</td>",
                     columns);
  m_request.Printf("</tr></table></td></tr>");
  // Without this field a posted table reads as having no rows, because LReadPostedItemRows and
  // HasUnknownItemCodes both take a missing count as 0.
  WriteHiddenField("iRowLength", std::to_string(rows).c_str());
}

// Writes the cells in the order of the offsets 0 to 6 from base. The values come from the page's
// fields, so these must be set beforehand, for example by SetItemRowFields.
void LWebSessionFormPage::WriteItemRow(int base, bool hideDiscount, bool readOnly) {
  static const std::vector<std::string> kNoChoices;
  // The control ID serves as both id and name, so the browser posts the value back under the same
  // number that LItemRowId computes.
  auto input = [&](int id, const char* align, const char* suffix, int size, const char* attributes) {
    m_request.Printf("<td align=%s valign=middle class=hltd%s><input id=%d name=%d type=text value=\"%A\" size=%d %s></td>",
                     align, suffix, id, id, GetFieldText(id), size, attributes);
  };
  const char* hiddenStyle = " style=display:none;";
  // HTML's readonly has no effect on a select, so the tax cell is disabled instead. Browsers leave
  // disabled controls out of a submission but still post the readonly inputs.
  if (readOnly) {
    input(base, "center", "", 5, "readonly");
    input(base + 1, "center", "", 15, "readonly");
    input(base + 2, "left", "", 15, "readonly");
    input(base + 3, "right", "", 10, "readonly");
    input(base + 4, "right", m_mobile || hideDiscount ? hiddenStyle : "", 10, "readonly");
    WriteItemCell("center", base + 5, m_taxChoices, "disabled", 7, false, m_mobile);
    input(base + 6, "right", "", 10, "readonly");
    return;
  }
  input(base, "center", "", m_mobile ? 3 : 5, "data-onblur=\"doQtyChange(this);\"");
  // Code and description are text inputs that the script completes while the user types; the empty
  // choice list only fills the parameter, which WriteItemCell does not look at for an editable
  // cell.
  WriteItemCell("center", base + 1, kNoChoices,
                "data-onchange=\"doItemChange(this);\" data-onblur=\"doItemChange(this);\" "
                "data-oninput=\"qzcomboItemMatchesShow(this);\" autocomplete=\"off\"",
                m_mobile ? 5 : 8, true, false);
  WriteItemCell("center", base + 2, kNoChoices,
                "data-onchange=\"doItemChangeDescr(this);\" data-onblur=\"doItemChangeDescr(this);\" "
                "data-oninput=\"qzcomboItemDescriptionMatchesShow(this);\" autocomplete=\"off\"",
                m_mobile ? 5 : 8, true, false);
  input(base + 3, "right", "", m_mobile ? 8 : 10, "data-onblur=\"doUnitValueChange(this);\"");
  // A hidden discount cell is still in the form, so its value is posted and LReadPostedItemRows
  // can read offset 4 whatever the layout.
  input(base + 4, "right", m_mobile || hideDiscount ? hiddenStyle : "", 10, "data-onblur=\"doUnitValueChange(this);\"");
  WriteItemCell("center", base + 5, m_taxChoices, "data-onchange=\"generateRequestTax();\" data-onblur=\"generateRequestTax();\"",
                7, false, m_mobile);
  // The total is for display: LReadPostedItemRows takes offsets 0 to 5 and works out amounts
  // itself, so a changed total in the browser has no effect on the lines.
  input(base + 6, "right", "", m_mobile ? 8 : 10, "readonly");
  // The row's buttons: up, down (itemtable.js moves the row) and delete.
  m_request.Printf(
      "<td align=center valign=middle class=hltd><button type=button class=rowmove title='Move Up' "
      "data-onclick='doMoveRow(this, -1);'>&#9650;</button><button type=button class=rowmove title='Move Down' "
      "data-onclick='doMoveRow(this, 1);'>&#9660;</button><img height=16 width=16 src='trash.svg' alt='Delete Item' "
      "title='Delete Item' border=0 data-onclick='doDeleteRow(this);'></td>");
}

// id supplies the value to preselect, while the select itself is named 123. The options post as
// "0$Default" and "1$Exempt".
void LWebSessionFormPage::WriteCustomerTaxRow(int id, bool readOnly) {
  static const std::vector<std::string> kChoices = {"Default", "Exempt"};
  m_request.Printf("<tr><td>Tax:</td><td><select name=123 %s>", readOnly ? "disabled" : "data-onchange=\"pdlCustomerTaxSelChange();\"");
  WriteSelectOptions(kChoices, GetFieldText(id));
  m_request.Printf("</select></td></tr>");
}

// Accepts "index$text" or a bare index. With a '$' the text decides and the number is ignored, so
// a choice survives a reordered list: "2$GST" selects index 0 if GST now stands first. The first
// of equal texts wins. An empty value, or a text no longer in the list, marks no option as
// selected, and the browser then shows its own default.
void LWebSessionFormPage::WriteSelectOptions(const std::vector<std::string>& choices, const char* value) {
  const char* dollar = strchr(value, '$');
  int selected = -1;
  if (dollar) {
    for (size_t i = 0; i < choices.size() && selected < 0; ++i)
      if (choices[i] == dollar + 1) selected = int(i);
  } else if (*value) {
    selected = static_cast<int>(strtol(value, nullptr, 10));
  }
  for (size_t i = 0; i < choices.size(); ++i)
    m_request.Printf("<option value=\"%d$%A\"%s%s>%H</option>", int(i), choices[i].c_str(),
                     int(i) == selected ? " selected" : "", LBlankOptionLabel(choices[i].c_str()), choices[i].c_str());
}

void LWebSessionFormPage::WriteItemCell(const char* align, int id, const std::vector<std::string>& choices,
                                        const char* attributes, int widthEm, bool editable, bool hidden) {
  m_request.Printf("<td align=%s valign=middle class=hltd%s>", align, hidden ? " style=display:none;" : "");
  if (editable) {
    // Any negative width leaves the style attribute out, not just -1.
    if (widthEm < 0)
      m_request.Printf("<input name=%d id=%d title=\"%A\" %s", id, id, GetFieldTitle(id), attributes);
    else
      m_request.Printf("<input style=\"width:%dem\" name=%d id=%d title=\"%A\" %s", widthEm, id, id, GetFieldTitle(id),
                       attributes);
    if (*GetFieldText(id)) m_request.Printf(" value=\"%A\"", GetFieldText(id));
    m_request.Printf(">");
  } else {
    if (widthEm < 0)
      m_request.Printf("<select name=%d id=%d title=\"%A\" %s>", id, id, GetFieldTitle(id), attributes);
    else
      m_request.Printf("<select style=\"width:%dem\" name=%d id=%d title=\"%A\" %s>", widthEm, id, id,
                       GetFieldTitle(id), attributes);
    // The choices matter in this branch alone; the preselected one is found from the field's
    // current text.
    WriteSelectOptions(choices, GetFieldText(id));
    m_request.Printf("</select>");
  }
  m_request.Printf("</td>");
}

void LWebSessionFormPage::WriteEditableSelectField(int selectId, int inputId, int containerId, const char* label,
                                                   const std::vector<std::string>& choices, bool disabled,
                                                   const char* selectAttributes, const char* inputAttributes) {
  m_request.Printf(
      "<tr><td>%H</td><td><div id=%d class=\"select-editable\"><select id=%d name=%d "
      "title=\"%A\" %s %s>",
      label, containerId, selectId, selectId, GetFieldTitle(selectId), selectAttributes, disabled ? "disabled" : "");
  WriteSelectOptions(choices, GetFieldText(selectId));
  // The input's own text wins. If it is empty, the text part of the select's value is shown:
  // "1$Net 30" gives "Net 30". A select value without '$' leaves the input blank.
  const char* dollar = strchr(GetFieldText(selectId), '$');
  const char* value = *GetFieldText(inputId) ? GetFieldText(inputId) : dollar ? dollar + 1 : "";
  m_request.Printf("</select><input type=\"text\" name=%d maxlength=%d id=%d value=\"%A\" %s %s/></div></td></tr>",
                   inputId, 260, inputId, value, inputAttributes, disabled ? "readonly" : "");
}

void LWebSessionFormPage::WriteComboTextField(int id, const char* label, const char* attributes, int size,
                                              bool withValue) {
  // Without withValue the box starts empty even when the field holds a text.
  if (withValue)
    m_request.Printf("<tr><td>%H</td><td><input id=\"%d\" name=\"%d\" type=\"text\" value=\"%A\" size=\"%d\" title=\"%A\" %s></td></tr>",
                     label, id, id, GetFieldText(id), size, GetFieldTitle(id), attributes);
  else
    m_request.Printf("<tr><td>%H</td><td><input id=\"%d\" name=\"%d\" type=\"text\" size=\"%d\" title=\"%A\" %s></td></tr>",
                     label, id, id, size, GetFieldTitle(id), attributes);
}

// ---- Posted rows ----

bool LReadPostedItemRows(LProfile& profile, const LStringMap& params, LPostedItemRows& rows, LShortString& message) {
  // Starts from a clean result, so nothing from an earlier read remains. After a false return rows
  // may still hold the lines read before the failure and is not to be used.
  rows = LPostedItemRows();
  // A missing or unreadable count becomes 0. Such a table reads successfully as one without lines,
  // and LCheckPostedItemRows then refuses it.
  const char* lengthText = LGetMapValue(params, "iRowLength", "0");
  const long length = strtol(lengthText, nullptr, 10);
  // Compared as a long, before the narrowing to int. A number too big for strtol comes back as the
  // largest long and is refused here too.
  if (length < 0 || length > kLMaxItemRows) {
    LFormatShortText(message, "A document holds at most %d lines.", kLMaxItemRows);
    return false;
  }
  rows.rowCount = int(length);
  const long fixedRow = strtol(LGetMapValue(params, "iDiscountFixed", "-2"), nullptr, 10);
  // The number is 1-based. For a table of 3 rows, 1, 2, 3 and the marker -2 pass, while 0, -1 and
  // 4 are refused.
  if (fixedRow != kLNoFixedDiscountRow && (fixedRow < 1 || fixedRow > length)) {
    message = "The percentage discount line is not a line of the list.";
    return false;
  }
  LShortString quantity, price;
  int64_t sum = 0;
  for (int i = 0; i < rows.rowCount; ++i) {
    RowText(params, LItemRowId(i, 0), quantity);
    // A deleted row is skipped but keeps its place in the numbering, so the IDs of the rows after
    // it and the fixed row's number stay valid.
    if (strcmp(quantity.c_str(), "-1") == 0) continue;
    RowText(params, LItemRowId(i, 3), price);
    // Compares texts, not numbers, and runs before the fixed discount row is skipped, so the
    // quantity or price of that row counts as well.
    if ((!quantity.IsEmpty() && strcmp(quantity.c_str(), "0") != 0) ||
        (!price.IsEmpty() && strcmp(price.c_str(), "0") != 0))
      rows.filled = true;
    // The fixed row is left for the block after the loop. With no such row the right side is -3,
    // which i never equals.
    if (i == fixedRow - 1) continue;
    LInvoiceLine line;
    line.quantity = quantity;
    RowText(params, LItemRowId(i, 1), line.code);
    line.description.Assign(LGetMapValue(params, std::to_string(LItemRowId(i, 2)).c_str(), ""));
    line.unitPrice = price;
    RowText(params, LItemRowId(i, 4), line.discount);
    // The row shows its discount as a percentage ("12.50%"); the line holds the number.
    if (line.discount.Length() > 0 && line.discount.c_str()[line.discount.Length() - 1] == '%') {
      LShortString number;
      number.Assign(std::string_view(line.discount.c_str(), line.discount.Length() - 1));
      line.discount = number;
    }
    // The tax drop-down posts "index$text"; the text is the choice.
    const char* tax = LGetMapValue(params, std::to_string(LItemRowId(i, 5)).c_str(), "");
    // Splits at the first '$': "2$GST" gives "GST". A bare index is not looked up and leaves the
    // tax name empty.
    const char* dollar = strchr(tax, '$');
    line.taxName.Assign(dollar ? dollar + 1 : "");
    // The sum that a percentage discount row takes its cut of; a line whose numbers do not read
    // adds nothing here (the check before saving names it).
    int64_t amount = 0;
    if (fixedRow != kLNoFixedDiscountRow && InvoiceLineAmount(profile, line, &amount)) sum += amount;
    rows.lines.push_back(std::move(line));
  }
  // Done after the loop because the cut needs the complete sum: a discount row that stood first in
  // the table also covers the lines below it.
  if (fixedRow != kLNoFixedDiscountRow) {
    LInvoiceLine line;
    line.quantity = "1";
    line.code = kLDiscountCode;
    line.description.Assign(kLDiscountCode);
    RowText(params, LItemRowId(int(fixedRow) - 1, 4), line.discount);
    const double percentage = ParsePercentageText(profile, line.discount.c_str());
    // The isfinite test is needed because a NaN compares false with both bounds and would
    // otherwise go on to llround.
    if (!std::isfinite(percentage) || percentage < 0 || percentage > 100) {
      message = "The discount percent must be positive and less than 100.";
      return false;
    }
    LShortString plain;
    FormatPlainDecimal(profile, plain, percentage);
    line.discount = plain;
    // trunc(p x S / 100) in whole minor units, exact for any sum the lines can reach.
    const __int128 cut = __int128(std::llround(percentage * 1000000.0)) * sum / 100000000;
    // Example: 12.5 percent of 1999 minor units is 12500000 x 1999 / 100000000 = 249.875,
    // truncated to 249, and with two currency digits the price is the text of -2.49. The factor
    // 1000000 keeps six decimals of the percentage. The division truncates toward zero, so a
    // negative sum gives a positive price.
    FormatMoneyText(profile, -int64_t(cut), line.unitPrice, "", profile.CurrencyDigits(), kLMoneyTextPlain);
    line.taxName = "None";
    // Taken before the push, so the old size is the index of the new line: after three ordinary
    // lines it is 3.
    rows.fixedPercentageLine = int(rows.lines.size());
    rows.lines.push_back(std::move(line));
  }
  return true;
}

bool LCheckPostedItemRows(LProfile& profile, const LPostedItemRows& rows, LShortString& message) {
  // Runs first, so a message about a particular line comes ahead of the one for a blank document.
  // The appended fixed discount line is checked along with the others.
  const LOperationOutcome outcome = ValidateItemLines(profile, rows.lines, nullptr);
  if (!outcome.IsSaved()) {
    message = outcome.message.c_str();
    return false;
  }
  if (!rows.filled) {
    message = "A blank document cannot be saved. Fill in at least one line in the list.";
    return false;
  }
  return true;
}

bool LWebSessionFormPage::ValidateItemRows(LPostedItemRows& rows) {
  LShortString message;
  // The check runs only if the read succeeded, and message then holds the text of whichever step
  // failed. The caller may use rows only after a true result.
  if (!LReadPostedItemRows(m_profile, m_request.Params(), rows, message) ||
      !LCheckPostedItemRows(m_profile, rows, message)) {
    // The form error is one line.
    std::string text = message.c_str();
    for (char& c : text)
      if (c == '\n') c = ' ';
    ShowFormError(text.c_str());
    return false;
  }
  return true;
}

bool LWebSessionFormPage::HasUnknownItemCodes() const {
  // Limits the count instead of refusing it, as this is just a query; LReadPostedItemRows is what
  // rejects a table that is too long.
  const int length = std::min(kLMaxItemRows, std::max(0, m_request.ParamInt("iRowLength", 0)));
  for (int i = 0; i < length; ++i) {
    std::string code = GetFieldTextTrimmed(LItemRowId(i, 1));
    if (strcmp(GetFieldText(LItemRowId(i, 0)), "-1") == 0 || code.empty() || code == kLDiscountCode) continue;
    // Without a catalogue, which means the business could not be opened, the first code found
    // counts as unknown. Deleted rows, blank codes and "Discount" never get this far.
    if (!m_catalogue || !m_catalogue->HasCode(code.c_str())) return true;
  }
  return false;
}

void LWebSessionFormPage::SetItemRowFields(const char* code, const char* description, const char* taxChoice,
                                           const char* unitPrice, double quantity, double discount, int base,
                                           bool fixedDiscountRow) {
  LShortString text;
  // A zero quantity is shown as a number if the row has a code; without a code the cell stays
  // blank, as for an empty row.
  if (quantity != 0 || *code) {
    FormatDecimalNumber(m_profile, text, quantity);
    SetFieldText(base, text.c_str());
  } else {
    SetFieldText(base, "");
  }
  SetFieldText(base + 1, code);
  SetFieldText(base + 2, description);
  int digits = 0;
  // Parsed just to tell a zero price from a real one; the field shows the given text unchanged. A
  // zero price, or a quantity not above zero, leaves the cell empty.
  const int64_t price = ParseMoneyText(m_profile, unitPrice, &digits);
  SetFieldText(base + 3, quantity > 0 && price != 0 ? unitPrice : "");
  // Shows the discount as a percentage text, the form from which LReadPostedItemRows strips the
  // '%' when the row is posted back.
  FormatTaxPercentage(m_profile, text, discount);
  SetFieldText(base + 4, text.c_str());
  SetFieldSelectedText(base + 5, taxChoice);
  // A temporary line for the total, computed by the same InvoiceLineAmount that sums the posted
  // rows. It uses unitPrice even when the price cell was left blank.
  LInvoiceLine line;
  FormatDecimalNumber(m_profile, line.quantity, quantity);
  line.unitPrice = unitPrice;
  // The unit price of the fixed discount row already is the computed cut. With its percentage in
  // the line as well, a cut of -2.49 at 12.5 percent would be reduced a second time.
  if (!fixedDiscountRow) FormatPlainDecimal(m_profile, line.discount, discount);
  int64_t amount = 0;
  // A line whose numbers do not read shows a total of zero; no error is raised while filling the
  // row.
  if (!InvoiceLineAmount(m_profile, line, &amount)) amount = 0;
  m_profile.FormatMoney(amount, text, " ");
  SetFieldText(base + 6, text.c_str());
}
