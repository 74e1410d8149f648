// The allocation grid: the account list and tax choices, the browser script (money and tax
// functions, then the grid's), the grid's HTML and the reading of posted rows.
#include "web/pages/allocation_rows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "business/context/operation_outcome.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/record_rows.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "web/pages/form_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/page_questions.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Splits an amount over ledger accounts, in the browser and on the server. LAddAllocationScript
// sends the accounts, currency and tax data as script variables, followed by the functions that
// use them; LWriteAllocationGrid draws the rows, and the browser then adds, hides and retaxes them
// while keeping the out-of-balance text current. A row's controls are numbered from its base, and
// the hidden "rowscount" tells LReadPostedAllocationRows how many bases to visit, so drawing,
// script and reading must use the same row width. The remaining functions serve a page's
// submission: LBeginEntrySubmission reads the rows, LPassesFieldChecks shows the first failed
// check, and LAnswerOperationOutcome shows why nothing was saved.
const char* TypeName(int type) {
  switch (type) {
    case 1: return "Asset";
    case 2: return "Liability";
    case 3: return "Equity";
    case 4: return "Income";
    case 5: return "Expense";
    default: return "";
  }
}

// The money and tax functions. Amounts are minor units; all roundings are floor(x + 0.5).
constexpr const char kMoneyAndTaxScript[] =
    "var bDisplayCombinedTaxSeparately = 0;\n"
    "function trimAll(sString) {return String(sString).replace(/^\\s+|\\s+$/g, '');}\n"
    "String.prototype.padLeft = function(totalWidth, paddingChar) {var s = String(this);"
    "while (s.length < totalWidth) s = paddingChar + s; return s;};\n"
    "function GetTaxNumberFromName(szTaxName) {for (var i = 1; i <= iTaxRatesCount; i++) "
    "if (aTaxNames[i] == szTaxName) return i; return 0;}\n"
    // The parts of a combined rate, or null for a plain one.
    "function taxParts(rate) {var c = arCombined[rate]; if (!c) return null; var compound = c.charAt(0) == '*';"
    "if (compound) c = c.substring(1); var names = c.split('+'), parts = [];"
    "for (var i = 0; i < names.length; i++) {var k = GetTaxNumberFromName(trimAll(names[i]));"
    "if (k > 0 && aTaxRates[k] > 0) parts.push({k: k, r: aTaxRates[k]});} return {compound: compound, parts: parts};}\n"
    "function combinedTaxes(c, iAmount, bIncl) {var base = iAmount, i, out = [];"
    "if (bIncl) {if (c.compound) {var p = 1; for (i = 0; i < c.parts.length; i++) p *= (c.parts[i].r + 100) / 100;"
    "base = iAmount / p;} else {var s = 0; for (i = 0; i < c.parts.length; i++) s += c.parts[i].r;"
    "base = iAmount * 100 / (100 + s);}}"
    "for (i = 0; i < c.parts.length; i++) {var t = Math.floor(base * c.parts[i].r * 0.01 + 0.5);"
    "out.push({k: c.parts[i].k, tax: t}); if (c.compound) base += t;} return out;}\n"
    "function LCalculateTax(iTaxRate, iAmount, bIncl) {if (!iAmount || iTaxRate < 1 || iTaxRate > iTaxRatesCount) "
    "return 0; var c = taxParts(iTaxRate); if (!c) {var r = aTaxRates[iTaxRate]; if (r <= 0) return 0;"
    "return Math.floor((bIncl ? iAmount / (1 + 100 / r) : iAmount * r * 0.01) + 0.5);}"
    "var t = combinedTaxes(c, iAmount, bIncl), s = 0; for (var i = 0; i < t.length; i++) s += t[i].tax; return s;}\n"
    "function LCalculateAmountBeforeTax(iTaxRate, iAmount, bIncl) {if (!iAmount) return 0;"
    "if (iTaxRate < 1 || iTaxRate > iTaxRatesCount) return iAmount; var c = taxParts(iTaxRate), i;"
    "if (!c) {var r = aTaxRates[iTaxRate]; if (r <= 0) return iAmount;"
    "return Math.floor((bIncl ? (r + 100) * iAmount / 100 : iAmount / (1 - r * 0.01)) + 0.5);}"
    "if (bIncl) {var a = iAmount; for (i = 0; i < c.parts.length; i++) {var t = Math.floor(a * c.parts[i].r * 0.01 + 0.5);"
    "if (c.compound) a += t; else iAmount += t;} return c.compound ? a : iAmount;}"
    "var d = 0, s = 1; for (i = 0; i < c.parts.length; i++) {d += s * c.parts[i].r * 0.01; if (c.compound) "
    "s += s * c.parts[i].r * 0.01;} return Math.floor(iAmount / (1 - d) + 0.5);}\n"
    "function CalculateAmountWithoutTax(iTaxRate, iAmount, bRevert) {if (iTaxRate < 1 || iTaxRate > iTaxRatesCount) "
    "return iAmount; return bRevert ? LCalculateAmountBeforeTax(iTaxRate, iAmount, 1) : "
    "iAmount - LCalculateTax(iTaxRate, iAmount, 1);}\n"
    "function LApplyTaxes(iCount, arTaxes, arSumTaxes, bIncl, bSeparately) {var i, sum = 0;"
    "for (i = 1; i <= iCount; i++) arTaxes[i] = 0;"
    "for (i = 1; i <= iCount; i++) {if (!arSumTaxes[i]) continue; var c = taxParts(i);"
    "if (!c) {arTaxes[i] += LCalculateTax(i, arSumTaxes[i], bIncl); continue;}"
    "var t = combinedTaxes(c, arSumTaxes[i], bIncl); for (var j = 0; j < t.length; j++) "
    "arTaxes[bSeparately ? t[j].k : i] += t[j].tax;}"
    "for (i = 1; i <= iCount; i++) sum += arTaxes[i]; return bIncl ? 0 : sum;}\n"
    "function LLocaleFormatTextToCurrency(szText) {var s = String(szText), whole = 0, fraction = '', inFraction = false,"
    "negative = false, mult = iCurrencyDigits == 1 ? 10 : iCurrencyDigits == 2 ? 100 : iCurrencyDigits == 3 ? 1000 : 1;"
    "for (var i = 0; i < s.length; i++) {var ch = s.charAt(i);"
    "if (szCurrencySymbol && ch == szCurrencySymbol.charAt(0) && s.substr(i, nCurrencySymbolLength) == szCurrencySymbol) "
    "{i += szCurrencySymbol.length - 1; continue;}"
    "if (ch == '-') negative = true; else if (ch == cDecimalCharacter) inFraction = true;"
    "else if (ch >= '0' && ch <= '9') {if (inFraction) fraction += ch; else whole = whole * 10 + (ch - 0);}}"
    "whole = Math.min(whole, Math.floor(10000000000000 / mult));"
    "var f = mult > 1 ? Math.floor(parseInt((fraction + '000').substring(0, iCurrencyDigits), 10)) : 0;"
    "var v = whole * mult + f; return negative ? -v : v;}\n"
    "function LLocaleFormatCurrencyToText(iAmount) {var neg = iAmount < 0, a = Math.abs(iAmount),"
    "mult = Math.pow(10, iCurrencyDigits), whole = Math.floor(a / mult), frac = a - whole * mult, text;"
    "if (whole < 1000) text = String(whole); else if (whole < 1000000) text = Math.floor(whole / 1000) + "
    "szThousandsSymbol + String(whole % 1000).padLeft(3, '0'); else text = Math.floor(whole / 1000000) + "
    "szThousandsSymbol + String(Math.floor(whole / 1000) % 1000).padLeft(3, '0') + szThousandsSymbol + "
    "String(whole % 1000).padLeft(3, '0');"
    "if (iCurrencyDigits) text += cDecimalCharacter + String(frac).padLeft(iCurrencyDigits, '0');"
    "return (neg ? '-' : '') + (iCurrencyOrder == 0 ? szCurrencySymbol : '') + text + "
    "(iCurrencyOrder == 1 ? szCurrencySymbol : '');}\n"
    "function getPartUrl(strParamName) {var q = window.location.search.substring(1).split('&');"
    "for (var i = 0; i < q.length; i++) if (q[i].split('=')[0].toLowerCase() == strParamName.toLowerCase()) "
    "return true; return false;}\n"
    "function getURLParam(strParamName) {var q = window.location.search.substring(1).split('&');"
    "for (var i = 0; i < q.length; i++) {var p = q[i].split('='); if (p[0] == strParamName) "
    "return decodeURIComponent((p[1] || '').replace(/\\+/g, ' '));} return '';}\n";

// The grid's functions, configured by the grid variables of LAddAllocationScript.
constexpr const char kGridScript[] =
    "function findTable() {var t = document.getElementsByTagName('table'); for (var i = 0; i < t.length; i++) "
    "if ((' ' + t[i].className + ' ').indexOf(' hltbl ') >= 0) return t[i]; return null;}\n"
    "function gridField(name) {return document.getElementsByName(name)[0];}\n"
    "function rowAmount(row) {return row.cells[1].getElementsByTagName('input')[0];}\n"
    "function rowSide(row) {var s = row.cells[gridTax ? 3 : 2].getElementsByTagName('select')[0];"
    "return s.options[s.selectedIndex].text;}\n"
    "function rowTaxSelect(row) {return row.cells[2].getElementsByTagName('select')[0];}\n"
    "function rowTaxCell(row) {return row.cells[row.cells.length - 1];}\n"
    "function choiceRate(c) {if (iTaxRatesCount < 1) return 0; if (c == 0) return defaultItemRate; return c - 1;}\n"
    "function rateChoice(k) {if (iTaxRatesCount < 1) return 0; return k == 0 ? 1 : k + 1;}\n"
    "function gridRows() {var t = findTable(), out = []; if (!t) return out;"
    "for (var i = 1; i < t.rows.length; i++) {var r = t.rows[i]; if (r.getAttribute('data-empty')) break;"
    "var a = rowAmount(r); if (!a || a.value == '-1') continue; out.push(r);} return out;}\n"
    "function doOnChangeAmount() {var i, k, total = 0;"
    "if (gridAmountId) total = LLocaleFormatTextToCurrency(document.getElementById(gridAmountId).value) * gridAmountSign;"
    "var rows = gridRows(), sums = [], taxes = []; for (k = 0; k <= iTaxRatesCount; k++) {sums[k] = 0; taxes[k] = 0;}"
    "for (i = 0; i < rows.length; i++) {var a = LLocaleFormatTextToCurrency(rowAmount(rows[i]).value); if (!a) continue;"
    "if (rowSide(rows[i]) == 'CR') a = -a; total += a;"
    "if (gridTax) {k = choiceRate(rowTaxSelect(rows[i]).selectedIndex);"
    "if (k >= 1 && k <= iTaxRatesCount) sums[k] += CalculateAmountWithoutTax(k, a, true);}}"
    "if (gridTax && iTaxRatesCount > 0) {LApplyTaxes(iTaxRatesCount, taxes, sums, 1, bDisplayCombinedTaxSeparately);"
    "for (k = 1; k <= iTaxRatesCount; k++) {total += taxes[k]; var d = document.getElementById('tax' + (1500 + k));"
    "if (!d) continue; d.textContent = ''; d.style.display = taxes[k] ? '' : 'none'; if (!taxes[k]) continue;"
    "d.appendChild(document.createTextNode(aTaxNames[k] + ': ')); var b = document.createElement('b');"
    "b.textContent = LLocaleFormatCurrencyToText(taxes[k]); d.appendChild(b);}}"
    "if (gridAmountSign < 0) total = -total;"
    "document.getElementById(gridBalanceId).value = total ? "
    "'Amount not yet applied to an account (out of balance): ' + LLocaleFormatCurrencyToText(total) : '';}\n"
    "function doOnChangeAmountInput(obj) {if (trimAll(obj.value) != '') "
    "obj.value = LLocaleFormatCurrencyToText(LLocaleFormatTextToCurrency(obj.value)); doOnChangeAmount();}\n"
    "function doDeleteRowQM(obj) {var row = obj; while (row && row.tagName != 'TR') row = row.parentNode; if (!row) return;"
    "rowAmount(row).value = '-1'; row.style.display = 'none'; doOnChangeAmount();}\n"
    "function doDeleteRow(obj) {doDeleteRowQM(obj);}\n"
    // A row's amount moves from the tax of choice from to that of choice to; the row keeps its gross.
    "function retaxRow(row, from, to) {var input = rowAmount(row), a = LLocaleFormatTextToCurrency(input.value);"
    "a = CalculateAmountWithoutTax(choiceRate(from), a, true); a = CalculateAmountWithoutTax(choiceRate(to), a, false);"
    "input.value = LLocaleFormatCurrencyToText(a); rowTaxCell(row).textContent = String(to);}\n"
    "function doOnChangeTax(obj) {if (!gridTax) return; var row = obj.parentNode.parentNode;"
    "retaxRow(row, parseInt(rowTaxCell(row).textContent, 10) || 0, obj.selectedIndex); doOnChangeAmount();}\n"
    "function supplierRate() {return iSupplierTax > 0 ? iSupplierTax - 1 : defaultItemRate;}\n"
    "function doOnChangeAccount(obj) {if (!gridTax) return; var row = obj.parentNode.parentNode, acc = aAccounts[obj.selectedIndex];"
    "var k = acc && acc[4] == 1 ? supplierRate() : 0, to = rateChoice(k);"
    "retaxRow(row, parseInt(rowTaxCell(row).textContent, 10) || 0, to); rowTaxSelect(row).selectedIndex = to;"
    "doOnChangeAmount();}\n"
    "function gridOption(select, value, text, selected) {var o = document.createElement('option'); o.value = value;"
    "o.textContent = text; if (selected) o.selected = true; select.appendChild(o);}\n"
    "function doAddRow() {var t = findTable(); if (!t) return; doOnChangeAmount();"
    "var line = document.getElementById(gridBalanceId).value; var a = LLocaleFormatTextToCurrency(line.substring(line.indexOf(':') + 1));"
    "var side = gridAmountSign < 0 ? 'DR' : 'CR'; if (a < 0) {a = -a; side = side == 'DR' ? 'CR' : 'DR';}"
    "var idx = gridDefaultIdx < aAccounts.length ? gridDefaultIdx : 0, acc = aAccounts[idx], choice = rateChoice(0);"
    "if (gridTax && acc && acc[4] == 1) {var k = supplierRate(); a = CalculateAmountWithoutTax(k, a, false); choice = rateChoice(k);}"
    "for (var i = t.rows.length - 1; i >= 1; i--) if (t.rows[i].getAttribute('data-empty')) t.deleteRow(i);"
    "var count = parseInt(gridField('rowscount').value, 10) || 0, base = 2000 + count * gridRowWidth;"
    "var row = t.insertRow(-1), cell, s, labels = ['Account', 'Amount', 'Tax', 'CR/DR'];"
    "cell = row.insertCell(-1); cell.className = 'hltd'; s = document.createElement('select'); s.id = s.name = String(base + 1);"
    "s.setAttribute('aria-label', labels[0]);"
    "if (gridTax) s.onchange = function() {doOnChangeAccount(this);};"
    "for (i = 0; i < aAccounts.length; i++) gridOption(s, i + '$' + aAccounts[i][0], aAccounts[i][0] + ' - ' + "
    "aAccounts[i][1] + ' - ' + aAccounts[i][2], i == idx); cell.appendChild(s);"
    "cell = row.insertCell(-1); cell.className = 'hltd'; var input = document.createElement('input'); input.type = 'text';"
    "input.size = 10; input.id = input.name = String(base + 2); input.value = LLocaleFormatCurrencyToText(a);"
    "input.setAttribute('aria-label', labels[1]);"
    "input.onchange = function() {doOnChangeAmountInput(this);}; cell.appendChild(input);"
    "if (gridTax) {cell = row.insertCell(-1); cell.className = 'hltd'; s = document.createElement('select');"
    "s.id = s.name = String(base + 3); s.setAttribute('aria-label', labels[2]); s.onchange = function() {doOnChangeTax(this);};"
    "for (i = 0; i < aItemTax.length; i++) gridOption(s, i + '$' + aItemTax[i], aItemTax[i], i == choice); cell.appendChild(s);}"
    "cell = row.insertCell(-1); cell.className = 'hltd'; s = document.createElement('select');"
    "s.id = s.name = String(base + (gridTax ? 4 : 3)); s.setAttribute('aria-label', labels[3]);"
    "s.onchange = function() {doOnChangeAmount();};"
    "gridOption(s, '0$CR', 'CR', side == 'CR'); gridOption(s, '1$DR', 'DR', side == 'DR'); cell.appendChild(s);"
    "cell = row.insertCell(-1); cell.className = 'hltd'; var img = document.createElement('img'); img.src = 'trash.svg';"
    "img.height = img.width = 16; img.title = img.alt = 'Delete Account'; img.onclick = function() {doDeleteRowQM(this);};"
    "cell.appendChild(img);"
    "if (gridTax) {cell = row.insertCell(-1); cell.className = 'taxchoice'; cell.hidden = true; cell.textContent = String(choice);}"
    "gridField('rowscount').value = String(count + 1); gridField('rowbase').value = String(base + gridRowWidth);"
    "doOnChangeAmount();}\n"
    "function doOnChangeDate(obj) {}\n"
    "function processCallBackVendor(text) {var parts = text.split('&');"
    "for (var i = 0; i < parts.length; i++) {var at = parts[i].indexOf('='); if (at < 0) continue;"
    "var name = trimAll(parts[i].substring(0, at)), value = decodeURIComponent(parts[i].substring(at + 1).replace(/\\+/g, ' '));"
    "if (name == 'tax') iSupplierTax = parseInt(value, 10) || 0;"
    "if (name == 'address' && gridAddressId) {var f = document.getElementById(gridAddressId); if (f) f.value = value;}}}\n"
    "function doOnChangeVendor(ctrl) {if (!ctrl || ctrl.selectedIndex < 0) return;"
    "var v = ctrl.options[ctrl.selectedIndex].text, r = new XMLHttpRequest();"
    "r.open('GET', 'cbsupselchange?sup=' + encodeURIComponent(v), true);"
    "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) processCallBackVendor(r.responseText);};"
    "r.send(null);}\n"
    "function doClose() {if (window.name == gridWindowName) window.close();}\n"
    "function doAddRecordToParent(date, ref, memo, amount, account, payment) {"
    "if (!gridWindowName || window.name != gridWindowName || !window.opener || window.opener.closed || "
    "typeof window.opener.doAddRow != 'function') return false;"
    "window.opener.doAddRow(date, ref, memo, payment ? '' : amount, payment ? amount : '', account); window.close(); return true;}\n"
    "function doOnLoadGrid() {var inputs = document.getElementsByTagName('input');"
    "for (var i = 0; i < inputs.length; i++) if (inputs[i].value == 'Record' || inputs[i].value == 'Record and Create Check') "
    "inputs[i].disabled = nPriviligies == 3;"
    "var vendor = document.getElementById('1012'); if (vendor && vendor.tagName == 'SELECT') doOnChangeVendor(vendor);"
    "doOnChangeAmount();}\n";

}  // namespace

// Scans the Accounts table in its own order. Without a data store or table the result is an empty
// list, which callers cannot tell from a table without usable accounts.
std::vector<LAllocationAccount> LAllocationAccounts(LProfile& profile) {
  std::vector<LAllocationAccount> out;
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return out;
  LDataTableScan scan(folder.c_str());
  LLedgerAccountRow shown;
  // The scan already stands on its first record when created, so an unbound record means there is
  // nothing to read, and Next is called only after a record was handled.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& record = scan.Record();
    LReadLedgerAccountRow(record, shown);
    // Deleted and header accounts are not offered, so a stored row that names one finds no match
    // in this list.
    if (shown.deleted == 1 || shown.header == 1) continue;
    LAllocationAccount account;
    // The number is the record's key. Grid rows carry this same text, and LAllocationAccountIndex
    // compares it.
    account.number = record.Key();
    account.type = shown.type;
    // A type outside 1 to 5 gets an empty name, but the account stays in the list.
    account.typeName = TypeName(account.type);
    account.description = shown.description.c_str();
    // Reaches the browser as the fifth value of the account's entry; when it is 1, choosing the
    // account also picks the supplier's tax rate or else the default rate.
    account.taxIncluded = shown.taxIncluded != 0;
    out.push_back(std::move(account));
  }
  return out;
}

// Compares the whole text and returns the first match, or -1. The callers treat -1 differently: a
// page can fall back to the first account for new rows, while the grid marks no option as
// selected.
int LAllocationAccountIndex(const std::vector<LAllocationAccount>& accounts, const char* number) {
  for (size_t i = 0; i < accounts.size(); ++i)
    if (accounts[i].number == number) return static_cast<int>(i);
  return -1;
}

// A parameter that is present but empty does not count, so only a button that posts a value makes
// the request a submission.
bool LIsFormSubmission(LWebRequest& request) { return *request.Param("submit") || *request.Param("submitdef"); }

// Writes the variables before the functions that read them. Pages can call it without the grid;
// taxesCounted false makes the browser treat each amount as untaxed.
void LAddAllocationMoneyScript(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                               bool taxesCounted) {
  LWebRequest& request = page.Request();
  LLongString text;
  // With the value 3, doOnLoadGrid disables the Record buttons.
  text.AppendFormat("var nPriviligies = %d;\nvar aAccounts = new Array();\n", LWebScriptPrivilege(request));
  for (size_t i = 0; i < accounts.size(); ++i) {
    const LAllocationAccount& a = accounts[i];
    // The index must equal the option's position in the account lists, because the script looks an
    // account up by selectedIndex. The fourth value is -1 for liability, equity and income and 1
    // for the rest. An expense account 5000 named Office without the tax flag becomes ("5000",
    // "Expense", "Office", 1, 0).
    text.AppendFormat("aAccounts[%d] = new Array(\"%J\", \"%J\", \"%J\", %d, %d);\n", int(i), a.number.c_str(),
                      a.typeName.c_str(), a.description.c_str(), a.type == 2 || a.type == 3 || a.type == 4 ? -1 : 1,
                      a.taxIncluded ? 1 : 0);
  }
  const char* symbol = profile.CurrencySymbol();
  // The script's parsing and formatting rest on these. With 2 digits, "$" in order 0, "," and ".",
  // the amount 1234567 splits into 12345 and 67 and is shown as "$12,345.67". Order 0 puts the
  // symbol in front, order 1 behind, and another value leaves it out.
  text.AppendFormat(
      "var cDecimalCharacter = \"%J\";\nvar iCurrencyDigits = %d;\nvar szCurrencySymbol = \"%J\";\n"
      "var szThousandsSymbol = \"%J\";\nvar iCurrencyOrder = %d;\nvar nCurrencySymbolLength = %d;\n",
      profile.DecimalSymbol(), profile.CurrencyDigits(), symbol, profile.ThousandsSymbol(), profile.CurrencyOrder(),
      int(strlen(symbol)));
  LTaxSettings taxes;
  LReadTaxSettings(profile, taxes);
  const int count = int(taxes.rates.size());
  // A count of 0 switches tax off in the script: each rate number is then out of range, so the tax
  // functions return 0 tax or the amount unchanged. iSupplierTax starts at 0, which means the
  // default rate, until the supplier request answers.
  text.AppendFormat("var iTaxRatesCount = %d;\nvar bTaxInclusive = 1;\nvar defaultItemRate = %d;\nvar iSupplierTax = 0;\n",
                    taxesCounted ? count : 0, taxes.defaultRate);
  text.Append("var aItemTax = new Array(");
  // The position of a choice is not the rate's number. Choice 0 stands for the default rate,
  // choice 1 for rate 0, which is no tax, and rate k sits at choice k + 1, so rate 2 is choice 3.
  // The script's choiceRate and rateChoice convert between the two and depend on this order.
  const std::vector<std::string> choices = LTaxChoiceTexts(taxes);
  for (size_t i = 0; i < choices.size(); ++i) text.AppendFormat("%s\"%J\"", i ? ", " : "", choices[i].c_str());
  // Each array gets a filler at index 0, so that rates are numbered from 1 and 0 can mean no tax.
  text.Append(");\nvar aTaxNames = new Array(\"\");\nvar aTaxRates = new Array(0);\nvar arCombined = new Array(\"\");\n");
  for (int k = 1; k <= count; ++k) {
    // The vector counts from 0 and the script from 1, so rate 1 is read from rates[0].
    const LTaxRateEntry& entry = taxes.rates[size_t(k - 1)];
    // The combined text lists the names of the part rates joined by "+", and a leading "*" makes
    // each part tax the ones before it. With parts of 5 and 10 percent on 10000, "A+B" gives 500 +
    // 1000 = 1500, while "*A+B" gives 500 + 1050 = 1550. A rate without this text is a plain one.
    text.AppendFormat("aTaxNames[%d] = \"%J\";\naTaxRates[%d] = %f;\narCombined[%d] = \"%J\";\n", k,
                      entry.name.c_str(), k, entry.rate.first, k, entry.combined.c_str());
  }
  page.AddScriptText(text.c_str());
  // CalculateAmountWithoutTax works both ways. With bRevert true it adds the tax: at 10 percent,
  // 10000 becomes 11000. With false it takes the tax out: 11000 / (1 + 100 / 10) is 1000, which
  // leaves 10000.
  page.AddScriptText(kMoneyAndTaxScript);
  // Must follow the function script, whose first statement sets this variable to 0 and would undo
  // the setting.
  page.AddScriptFormat("bDisplayCombinedTaxSeparately = %d;\n", taxes.combinedShownSeparately);
}

void LAddAllocationScript(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                          const LAllocationGridOptions& grid) {
  // A submission is answered without the grid, so callers may pass an empty account list in that
  // case.
  if (LIsFormSubmission(page.Request())) return;
  // The grid functions call the money functions and read their variables, so this text goes first.
  // Tax is counted only when the grid also has a column to choose it in.
  LAddAllocationMoneyScript(page, profile, accounts, grid.taxColumn && grid.taxesCounted);
  // The amount control is written as a quoted id, or as a bare 0 when the page has none. The
  // script tests that value, and with 0 the balance is made up of the rows alone.
  page.AddScriptFormat(
      "var gridRowWidth = %d;\nvar gridTax = %s;\nvar gridBalanceId = '%d';\nvar gridAmountId = %s%d%s;\n"
      "var gridAmountSign = %d;\nvar gridDefaultIdx = %d;\nvar gridAddressId = '%J';\nvar gridWindowName = '%J';\n",
      grid.rowWidth, grid.taxColumn ? "true" : "false", grid.balanceControl, grid.amountControl ? "'" : "",
      grid.amountControl, grid.amountControl ? "'" : "", grid.amountSign, grid.defaultAccount, grid.addressControl,
      grid.windowName);
  // Example of the balance for a bill of 110.00 with sign -1 and one DR row of 100.00 at 10
  // percent: the total starts at -11000, the row adds 10000, and the tax found in its gross of
  // 11000 adds 1000, which gives 0 and an empty balance text. Add fills a new row with what is
  // still open, less the tax when the default account carries the tax flag.
  page.AddScriptText(kGridScript);
}

void LWriteHandOverScript(LWebFormPage& page, const LAllocationGridOptions& grid, const char* date,
                          const char* reference, const char* memo, const char* amount, const char* account, bool payment) {
  // Without a window name there is no opener to hand the entry to, and nothing is written.
  if (!*grid.windowName) return;
  // The values stand in the parameter order of the script's doAddRecordToParent. A payment of "1"
  // makes it pass the amount in the payment column of the opener's new row, and an empty one in
  // the column before it.
  LWriteFormStep(page.Request(), {"handover", date, reference, memo, amount, account, payment ? "1" : ""});
}

// Draws the stored rows in the same cell order that doAddRow builds in the browser; the script
// addresses cells by position, so a column added here has to be added there too.
void LWriteAllocationGrid(LWebFormPage& page, LProfile& profile, const std::vector<LAllocationAccount>& accounts,
                          const std::vector<LAllocationRow>& rows, const LAllocationGridOptions& grid,
                          const char* caption) {
  LWebRequest& request = page.Request();
  request.Printf("<tr><td colspan=2>&nbsp;</td></tr><tr><td colspan=2>%H</td></tr>", caption);
  // A viewer gets no Add button, and the trash image has no click handler.
  const bool viewer = LIsWebViewer(request);
  LTaxSettings taxes;
  if (grid.taxColumn) LReadTaxSettings(profile, taxes);
  const std::vector<std::string> choices = grid.taxColumn ? LTaxChoiceTexts(taxes) : std::vector<std::string>();
  // findTable recognises the grid by the class hltbl, and gridRows starts after this header row.
  request.Printf("<tr><td colspan=2><table class='hltbl allocation' width='100%%'><tr><th>Account</th><th>Amount</th>");
  if (grid.taxColumn) request.Printf("<th>Tax</th>");
  request.Printf("<th>CR/DR</th><th>%s</th>%s</tr>", viewer ? "" : "Delete", grid.taxColumn ? "<th class=taxchoice hidden></th>" : "");
  // The script stops at a row marked data-empty and removes it before adding the first real one.
  // The placeholder spans all columns, the hidden one included: 6 with tax and 4 without.
  if (rows.empty())
    request.Printf("<tr data-empty=1><td class=hltd colspan=%d>There are no items in this list</td></tr>",
                   grid.taxColumn ? 6 : 4);
  // The script numbers an added row from 2000 + count * gridRowWidth, so this constant has to
  // agree with it. With a width of 4, the first row uses 2001 to 2004 and the second 2005 to 2008.
  int base = kLAllocationFirstBase;
  for (const LAllocationRow& row : rows) {
    request.Printf("<tr><td class=hltd><select id=%d name=%d aria-label='Account'%s>", base + 1, base + 1,
                   grid.taxColumn ? " data-onchange='doOnChangeAccount(this);'" : "");
    // When the account is no longer in the list this is -1 and no option is marked, so the browser
    // shows the first account.
    const int chosen = LAllocationAccountIndex(accounts, row.account.c_str());
    // The option value joins position and number, as in "3$5000"; gridOption gives added rows the
    // same form, so both kinds of row post alike.
    for (size_t i = 0; i < accounts.size(); ++i)
      request.Printf("<option value='%d$%A'%s>%H - %H - %H</option>", int(i), accounts[i].number.c_str(),
                     int(i) == chosen ? " selected" : "", accounts[i].number.c_str(), accounts[i].typeName.c_str(),
                     accounts[i].description.c_str());
    request.Printf("</select></td><td class=hltd><input id=%d name=%d size=10 type='text' aria-label='Amount' "
                   "data-onchange='doOnChangeAmountInput(this);' value='%A'></td>",
                   base + 2, base + 2, row.amount.c_str());
    // Stays 0, the choice of the default rate, when the row's tax text matches none of the
    // choices.
    int choice = 0;
    if (grid.taxColumn) {
      request.Printf("<td class=hltd><select id=%d name=%d aria-label='Tax' data-onchange='doOnChangeTax(this);'>", base + 3,
                     base + 3);
      for (size_t i = 0; i < choices.size(); ++i) {
        const bool selected = choices[i] == row.tax;
        if (selected) choice = static_cast<int>(i);
        request.Printf("<option value='%d$%A'%s>%H</option>", int(i), choices[i].c_str(), selected ? " selected" : "",
                       choices[i].c_str());
      }
      request.Printf("</select></td>");
    }
    // CR/DR moves up to the third number when there is no tax column. The script and
    // LReadPostedAllocationRows make the same shift.
    const int side = base + (grid.taxColumn ? 4 : 3);
    request.Printf("<td class=hltd><select id=%d name=%d aria-label='CR/DR' data-onchange='doOnChangeAmount();'>"
                   "<option value='0$CR'%s>CR</option>"
                   "<option value='1$DR'%s>DR</option></select></td>",
                   side, side, row.credit ? " selected" : "", row.credit ? "" : " selected");
    if (viewer)
      request.Printf("<td class=hltd><img height=16 width=16 src='trash.svg' alt='' border=0></td>");
    else
      request.Printf("<td class=hltd><img height=16 width=16 src='trash.svg' title='Delete Account' alt='Delete Account' "
                     "border=0 data-onclick='doDeleteRowQM(this);'></td>");
    // Remembers the choice the amount was last calculated with, because the list itself already
    // shows the new one when its change event runs. Moving a row of 100.00 from 10 percent to no
    // tax first restores the gross of 110.00 and then takes out nothing, so the row becomes
    // 110.00.
    if (grid.taxColumn) request.Printf("<td class=taxchoice hidden>%d</td>", choice);
    request.Printf("</tr>");
    // Advances by the reserved width and not by the controls drawn, so unused numbers are skipped
    // as they are in the script.
    base += grid.rowWidth;
  }
  request.Printf("</table></td></tr>");
  // The browser raises this count for each added row and does not lower it for a deleted one, so
  // the control numbers stay unique and the server visits each row.
  page.WriteHiddenField("rowscount", std::to_string(rows.size()).c_str());
  // Holds the first unused base. The script keeps it up to date but works out new rows from
  // rowscount.
  page.WriteHiddenField("rowbase", std::to_string(base).c_str());
  if (!viewer)
    request.Printf("<tr><td colspan=2 class=right><input type=button id=%d name=%d value='Add' data-onclick='doAddRow();'>"
                   "</td></tr>",
                   grid.addControl, grid.addControl);
  if (grid.taxColumn) {
    // One hidden line per rate. doOnChangeAmount finds it as "tax" plus 1500 + k, so rate 1 is
    // tax1501, and shows it while that rate's tax is not zero.
    for (int k = 1; k <= int(taxes.rates.size()); ++k)
      request.Printf("<tr><td colspan=2 class=right><div id=tax%d style='display:none'></div></td></tr>", 1500 + k);
  }
  // The script writes the balance here as text, and doAddRow reads the open amount back from
  // behind the colon, so the field is more than a display.
  request.Printf("<tr><td colspan=2 class=right><input id=%d name=%d size=60 readonly class=readonly "
                 "aria-label='Out of balance' value=''></td></tr>",
                 grid.balanceControl, grid.balanceControl);
}

// Visits the control numbers that the grid and the script gave out. The rows are cleared first, so
// after a refusal the caller holds none.
bool LReadPostedAllocationRows(LWebFormPage& page, const LAllocationGridOptions& grid,
                               std::vector<LAllocationRow>& rows, std::string& error) {
  rows.clear();
  const std::string posted = page.Request().Param("rowscount");
  char* end = nullptr;
  // An absent count is read as no rows.
  const long count = posted.empty() ? 0 : strtol(posted.c_str(), &end, 10);
  // Refuses text without digits, trailing characters as in "3x", negative counts and counts above
  // the limit. A number too large for long is clamped by strtol to its extreme value and so fails
  // the range test as well. The limit also bounds the loop and the cast of i below.
  if ((!posted.empty() && (end == posted.c_str() || *end)) || count < 0 || count > kLAllocationMaxRows) {
    error = "The form carries more rows than it can record. Please reload the page.";
    return false;
  }
  for (long i = 0; i < count; ++i) {
    const int base = kLAllocationFirstBase + static_cast<int>(i) * grid.rowWidth;
    const char* amount = page.GetFieldText(base + 2);
    LAllocationRow row;
    // An amount left blank is taken as zero, so the row is kept and its amount can still be
    // parsed.
    row.amount = *amount ? amount : "0";
    // The script marks a deleted row by this amount and hides it. The row still uses up its index,
    // so the rows after it are found at their own numbers.
    if (row.amount == "-1") continue;
    row.account = page.GetFieldSelectedText(base + 1);
    // Without the column the tax stays empty; the third control is then CR/DR and must not be read
    // as a tax.
    if (grid.taxColumn) row.tax = page.GetFieldSelectedText(base + 3);
    // Anything but "CR", a missing field included, makes the row a debit.
    row.credit = strcmp(page.GetFieldSelectedText(base + (grid.taxColumn ? 4 : 3)), "CR") == 0;
    rows.push_back(std::move(row));
  }
  return true;
}

// Reads the rows for showing the form again. A refused count is not reported here and simply
// leaves the list empty.
void LKeepPostedAllocationRows(LWebFormPage& page, const LAllocationGridOptions& grid, std::vector<LAllocationRow>& rows) {
  std::string ignored;
  (void)LReadPostedAllocationRows(page, grid, rows, ignored);
}

// Gives the signed amount in minor units, debit positive and credit negative: with 2 currency
// digits, "25.00" as a credit becomes -2500. After a false return the amount is 0.
bool LAllocationRowAmount(const LProfile& profile, const LAllocationRow& row, int64_t* amount) {
  *amount = 0;
  int64_t parsed = 0;
  if (!profile.ParseMoneyChecked(row.amount.c_str(), &parsed)) return false;
  // The smallest 64-bit value has no positive counterpart, so negating it for a credit would
  // overflow; it is refused for debits too.
  if (parsed == INT64_MIN) return false;
  *amount = row.credit ? -parsed : parsed;
  return true;
}

// Returns true only for a saved outcome. On false the page already holds its answer, whether
// question, field error or form error, and the caller should just stop.
bool LAnswerOperationOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                             const LOutcomeFieldControl* fields, const char* failedText) {
  if (outcome.IsSaved()) return true;
  // Tested before the errors, because a question to the user or a cancelled one is not a failure
  // to report.
  if (LAskedOrCancelled(page.Request(), outcome)) return false;
  // The table may be null; otherwise an entry with a null field name must end it, since no length
  // is passed.
  for (const LOutcomeFieldControl* f = fields; f && f->field; ++f) {
    if (strcmp(f->field, outcome.field) != 0) continue;
    page.SetFieldError(f->control, outcome.message.c_str());
    return false;
  }
  // Reached when the outcome names no field of the table. The caller's text stands in when the
  // outcome has no message of its own.
  page.ShowFormError(
      LSaveFailureText(profile, outcome.message.IsEmpty() ? failedText : outcome.message.c_str()).c_str());
  return false;
}

// Shows the message of the first failing check and ignores the rest, so the order of the list sets
// the priority. The conditions are plain values worked out by the caller beforehand; an early stop
// here saves none of that work.
bool LPassesFieldChecks(LWebFormPage& page, std::initializer_list<LFieldCheck> checks) {
  for (const LFieldCheck& check : checks) {
    if (!check.fails) continue;
    // A control number of 0 marks a check that belongs to no single field, and its message goes to
    // the whole form.
    if (check.control)
      page.SetFieldError(check.control, check.message);
    else
      page.ShowFormError(check.message);
    return false;
  }
  return true;
}

void LWriteEntryDateRow(LWebFormPage& page, int id, const char* label) {
  page.Request().Printf("<tr><td>");
  // Writes back the field's current text and title, so a value set earlier in the request appears
  // in the form.
  page.WriteDateField(id, label, page.GetFieldText(id), page.GetFieldTitle(id));
  page.Request().Printf("</td></tr>");
}

void LWriteEntryAmountRow(LWebFormPage& page, int id) {
  // The change handler rewrites the typed text in the currency's format and recalculates the
  // balance. The balance includes this field only if its id is also the grid's amountControl.
  page.Request().Printf("<tr><td><label for=%d>Amount:</label></td><td><input type=text name=%d id=%d size=24 "
                        "value='%A' data-onchange='doOnChangeAmountInput(this);'></td></tr>",
                        id, id, id, page.GetFieldText(id));
}

// Runs before a page reads its own fields. On false the error is already on the page, and the
// caller returns without recording.
bool LBeginEntrySubmission(LWebFormPage& page, const char* cannotRecord, const LAllocationGridOptions& grid,
                           std::vector<LAllocationRow>& rows) {
  std::string error;
  // A null text means that recording is possible. The reason is tested before the posted rows are
  // read, so it takes precedence over a bad row count and leaves rows as they were.
  if (cannotRecord) {
    page.ShowFormError(cannotRecord);
    return false;
  }
  if (!LReadPostedAllocationRows(page, grid, rows, error)) {
    page.ShowFormError(error.c_str());
    return false;
  }
  return true;
}
