// The item table of the document pages: rows added, deleted and recomputed, item codes and
// descriptions looked up in the catalogue the page carries (aItems: URL-encoded code, URL-encoded
// description, price text, tax choice, warning quantity, stock), the stock warning, and the
// totals refreshed by the totals request. The page sets the regional variables (cDecimalCharacter,
// szThousandsSymbol, iCurrencyDigits, ...) and its own iDiscountFixed, iNoDiscountFixedItem,
// szDiscountPercentageButton, szDiscountText, bDontShowDiscountColumn, bAllowEditing, and may
// define testInput, generateRequestTax and EvOnLoad.
//
// Item rows: row i (from 0) owns the fields 400 + 10 i (quantity) to 400 + 10 i + 6 (line total);
// cells by position: 0 quantity, 1 code, 2 description, 3 unit price, 4 discount, 5 tax, 6 total,
// 7 the buttons that move the row up and down and the delete icon. Texts from the catalogue and the server reach the page as text, never as markup.

// ---- Asynchronous requests ----

// The latest request of each kind ('party' for the customer's or supplier's details, 'use' for the
// documents to copy from, 'totals'): a new request replaces only the one of its own kind, whose
// answer would be out of date, and only the latest answer of a kind is used. A totals request sent
// for a line typed while the customer's details are on their way leaves those details to arrive.
var oRequests = {};

function initAJAXRequest(kind) {
  if (oRequests[kind]) oRequests[kind].abort();
  oRequests[kind] = new XMLHttpRequest();
  return oRequests[kind];
}

function LGetText(kind, url, handler) {
  var req = initAJAXRequest(kind);
  req.open('GET', url, true);
  req.onreadystatechange = function() {
    if (req.readyState == 4 && req.status == 200 && req === oRequests[kind]) handler(req.responseText);
  };
  req.send(null);
}

function cbCustSelChange(url) { LGetText('party', url, UpdateCustInfo); }
function cbUseSelChange(url) { LGetText('use', url, UpdateSelectList); }
function cbSupSelChange(url) { LGetText('party', url, UpdateSupInfo); }

function LFieldByName(name) {
  var list = document.getElementsByName(name);
  return list.length ? list[0] : document.getElementById(name);
}

// A check's message beside its field, as the page shows the server's field errors, read out by a
// screen reader; an empty text takes the field's message away.
function LFieldMessage(field, text) {
  if (!field) return;
  if (field.qmMessage && field.qmMessage.parentNode) field.qmMessage.parentNode.removeChild(field.qmMessage);
  field.qmMessage = null;
  if (!text) {
    field.removeAttribute('aria-invalid');
    return;
  }
  var div = document.createElement('div');
  div.className = 'fielderror';
  div.setAttribute('role', 'alert');
  div.textContent = text;
  field.parentNode.insertBefore(div, field.nextSibling);
  field.setAttribute('aria-invalid', 'true');
  field.qmMessage = div;
}

function onCustomerSelChange(id) {
  var select = document.getElementById(id);
  var input = select ? select.nextElementSibling : null;
  if (!select || select.selectedIndex < 0) return;
  var text = select.options[select.selectedIndex].text;
  if (input) input.value = text;
  generateRequestCustomerNew(text);
}
function onCustomerEditChange(id) { generateRequestCustomerNew(document.getElementById(id).value); }

function generateRequestCustomerNew(name) {
  var from = LFieldByName('233');
  if (from) { from.selectedIndex = 0; ClearDropDown(LFieldByName('234')); }
  cbCustSelChange('cbcustselchange?cust=' + encodeURIComponent(name));
}
function generateRequestCustomer() { generateRequestCustomerNew(LFieldByName('108').value); }

function generateRequestUse() {
  ClearDropDown(LFieldByName('234'));
  var id = document.getElementById('id');
  cbUseSelChange('cbuseselchange?cust=' + encodeURIComponent(LFieldByName('108').value) + '&type=' +
                 (LFieldByName('233').selectedIndex - 1) + '&current_draft=' + encodeURIComponent(id ? id.value : ''));
}

function generateRequestSelect() {
  var t = LFieldByName('233').selectedIndex - 1;
  var list = LFieldByName('234');
  if (t < 0 || !list || list.selectedIndex < 0) return;
  var text = encodeURIComponent(list.options[list.selectedIndex].text);
  if (!text) return;
  var base = 'invoiceprop?type=all&';
  if (t == 0) window.location = base + 'quoteid=' + text + '&cncl=invoicelist';
  else if (t == 1) window.location = base + 'orderid=' + text;
  else window.location = base + 'fromdraftid=' + text;
}

function generateRequestSupplierNew(name) { cbSupSelChange('cbsupselchange?sup=' + encodeURIComponent(name)); }
function generateRequestSupplier() { generateRequestSupplierNew(LFieldByName('108').value); }
function onSupplierSelChange(id) {
  var select = document.getElementById(id);
  if (!select || select.selectedIndex < 0) return;
  var text = select.options[select.selectedIndex].text;
  if (select.nextElementSibling) select.nextElementSibling.value = text;
  generateRequestSupplierNew(text);
}
function onSupplierEditChange(id) { generateRequestSupplierNew(document.getElementById(id).value); }

// ---- The table ----

function findTable() {
  var tables = document.getElementsByClassName('hltbl');
  return tables.length ? tables[0] : null;
}

function LIsEmptyListRow(row) { return row.cells.length == 1; }

function LCellField(row, cell) {
  var c = row.cells[cell];
  return c ? c.querySelector('input,select') : null;
}

function isListBlank() {
  var table = findTable();
  if (!table) return true;
  for (var i = 1; i < table.rows.length; i++) {
    var row = table.rows[i];
    if (LIsEmptyListRow(row)) return true;
    if (LCellField(row, 0).value != '-1') return false;
  }
  return true;
}

function testListInput() {
  var table = findTable();
  if (!table) return true;
  for (var i = 1; i < table.rows.length; i++) {
    var row = table.rows[i];
    if (LIsEmptyListRow(row)) return false;
    var qty = LCellField(row, 0).value;
    if (qty == '-1') continue;
    var price = LCellField(row, 3).value;
    if (!IsCurrency(price === '' ? '0' : price)) return false;
    if (!IsNumber(qty === '' ? '0' : qty)) return false;
  }
  return true;
}

// ---- Numbers and money in the business's symbols ----

String.prototype.padLeft = function(width, c) {
  var s = String(this);
  while (s.length < width) s = c + s;
  return s;
};

function lelementDisabledSetById(id, disabled) {
  var e = document.getElementById(id);
  if (e) e.disabled = disabled;
}

function LRemoveAll(text, part) { return part ? String(text).split(part).join('') : String(text); }

function LLocaleFormatFloatToText(amount) {
  if (Math.floor(amount) == amount) return String(amount);
  return amount.toFixed(iNumberOfDigitsAfterDecimalPoint).replace('.', cDecimalCharacter);
}

function LLocaleFormatTextToFloat(text) {
  var plain = String(text);
  if (szThousandsSymbol != cDecimalCharacter) plain = LRemoveAll(plain, szThousandsSymbol);
  return Number(plain.replace(cDecimalCharacter, '.'));
}

function LLocaleFormatPercentagesToFloat(text) {
  return Number(String(text).replace('%', '').replace(cDecimalCharacter, '.'));
}

// The amount of a money text and the number of fraction digits typed: {amount, digits}; amount is
// in units of 10^-max(digits, iCurrencyDigits).
function LParseMoney(text) {
  text = String(text);
  var whole = '', fraction = '', inFraction = false, negative = false;
  for (var i = 0; i < text.length; i++) {
    var c = text.charAt(i);
    if (szCurrencySymbol.length && c == szCurrencySymbol.charAt(0) &&
        text.substr(i, nCurrencySymbolLength) == szCurrencySymbol) { i += szCurrencySymbol.length - 1; continue; }
    if (c >= '0' && c <= '9') { if (inFraction) fraction += c; else whole += c; }
    else if (c == cDecimalCharacter) inFraction = true;
    else if (c == '-') negative = true;
  }
  var scaleDigits = Math.max(fraction.length, iCurrencyDigits);
  var scale = Math.pow(10, scaleDigits);
  var integer = Math.min(Number(whole || '0'), Math.floor(10000000000000 / scale));
  var amount = parseInt(Number(fraction || '0') * scale / Math.pow(10, fraction.length), 10) + integer * scale;
  return {amount: negative ? -amount : amount, digits: fraction.length};
}

function LLocaleFormatTextToCurrency(text) { return LParseMoney(text).amount; }
function LFormatPriceTextToCurrencyExtraDigits(text) { return LParseMoney(text).amount; }
function LFormatGetCurrencyExtraDigitsFromText(text) { return LParseMoney(text).digits; }

function LFormatMoney(amount, digits, withSymbol) {
  var shown = Math.max(iCurrencyDigits, digits || 0);
  var negative = amount < 0;
  amount = Math.abs(Math.round(amount));
  var scale = Math.pow(10, shown);
  var whole = Math.floor(amount / scale), fraction = amount - whole * scale;
  var text;
  if (whole < 1000) text = String(whole);
  else if (whole < 1000000) text = Math.floor(whole / 1000) + szThousandsSymbol + String(whole % 1000).padLeft(3, '0');
  else text = Math.floor(whole / 1000000) + szThousandsSymbol + String(Math.floor(whole / 1000) % 1000).padLeft(3, '0') +
              szThousandsSymbol + String(whole % 1000).padLeft(3, '0');
  if (iCurrencyDigits > 0) text += cDecimalCharacter + String(fraction).padLeft(shown, '0');
  if (withSymbol) text = iCurrencyOrder == 0 ? szCurrencySymbol + text : text + szCurrencySymbol;
  return (negative ? '-' : '') + text;
}

function LLocaleFormatCurrencyToText(amount, digits) { return LFormatMoney(amount, digits, true); }
function LLocaleFormatCurrencyToTextNoCurrencySymbol(amount, digits) { return LFormatMoney(amount, digits, false); }

// The numbers the server reads, in the business's symbols: thousands symbols only between groups
// of the whole part (one to three digits before the first, three after the last; a money text may
// have groups of two between, as some countries write), one decimal symbol, digits; a money text
// may carry the currency symbol once, a sign before its digits or parentheses around them.
// Anything else ("12,5x", "12,5" where ',' groups thousands) is no number.
function LEscapeRe(text) { return String(text).replace(/[.*+?^${}()|[\]\\]/g, '\\$&'); }
function LNumberRe(money) {
  var t = szThousandsSymbol && szThousandsSymbol != cDecimalCharacter ? LEscapeRe(szThousandsSymbol) : '';
  var d = LEscapeRe(cDecimalCharacter);
  var whole = t ? '(?:\\d{1,3}(?:' + t + '\\d{' + (money ? '2,3' : '3') + '})*' + t + '\\d{3}|\\d+)' : '\\d+';
  var number = '(?:' + whole + '(?:' + d + '\\d*)?|' + d + '\\d+)';
  return new RegExp(money ? '^(?:[-+]? *' + number + '|\\( *' + number + ' *\\))$' : '^' + number + '$');
}
function IsNumber(text) {
  text = trimAll(text);
  return text === '' || LNumberRe(false).test(text);
}
function IsCurrency(text) {
  text = String(text);
  var at = szCurrencySymbol ? text.indexOf(szCurrencySymbol) : -1;
  if (at >= 0) text = text.substring(0, at) + text.substring(at + szCurrencySymbol.length);
  text = trimAll(text);
  return LNumberRe(true).test(text);
}
// A date as the form stores it (year-month-day) that the calendar has.
function LIsCalendarDate(text) {
  var m = /^ *(\d{4})-(\d{1,2})-(\d{1,2}) *$/.exec(String(text));
  if (!m) return false;
  var y = Number(m[1]), mo = Number(m[2]), d = Number(m[3]);
  var date = new Date(Date.UTC(y, mo - 1, d));
  return y >= 1970 && y <= 2999 && date.getUTCMonth() == mo - 1 && date.getUTCDate() == d;
}

function trimAll(text) { return String(text).replace(/^ +| +$/g, ''); }

function escapeHTML(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                     .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// ---- Submit buttons ----

var aSubmitCaptions = ['Record', 'Create PDF', 'Save as Draft', 'Save as Recurring', 'Record and Print',
                       'Record and Fax', 'Record and Email', 'Save log', 'Record and Pay', 'Record and Apply'];

function LSetSubmitButtons(disabled, checkPrivilege) {
  if (checkPrivilege !== false && nPrivileges == 3) return;
  var submits = document.getElementsByName('submit');
  for (var i = 0; i < submits.length; i++)
    if (aSubmitCaptions.indexOf(trimAll(submits[i].value)) >= 0) submits[i].disabled = disabled;
}
function disableSubmitButtons(checkPrivilege) { LSetSubmitButtons(true, checkPrivilege); }
function enableSubmitButtons(checkPrivilege) { LSetSubmitButtons(false, checkPrivilege); }

function LPayButton() {
  var submits = document.getElementsByName('submit');
  for (var i = 0; i < submits.length; i++) if (trimAll(submits[i].value) == 'Record and Pay') return submits[i];
  return null;
}
function enablePayButton() { var b = LPayButton(); if (b && nPrivileges != 3) b.disabled = false; }
function hidePayButton() { var b = LPayButton(); if (b && nPrivileges != 3) b.style.display = 'none'; }

// ---- Catalogue look-ups ----

var aItemCodes = null, aItemDescriptions = null;

function LDecode(text) { try { return decodeURIComponent(text); } catch (e) { return text; } }

function LCatalogue() {
  if (!aItemCodes) {
    aItemCodes = []; aItemDescriptions = [];
    for (var i = 0; i < aItems.length; i++) { aItemCodes.push(LDecode(aItems[i][0])); aItemDescriptions.push(LDecode(aItems[i][1])); }
  }
}

function LFindItem(list, text) {
  LCatalogue();
  var names = list == 'code' ? aItemCodes : aItemDescriptions;
  for (var i = 0; i < names.length; i++) if (names[i] == text) return i;
  return -1;
}

function LIsFixedDiscountRow(row) {
  return typeof iDiscountFixed != 'undefined' && iDiscountFixed != iNoDiscountFixedItem &&
         LCellField(row, 0).id == String(400 + 10 * (iDiscountFixed - 1));
}

function LRowOf(element) { while (element && element.tagName != 'TR') element = element.parentNode; return element; }

function LDiscountShown() { return typeof bDontShowDiscountColumn == 'undefined' || !bDontShowDiscountColumn; }

function calcLineTotal(qty, unitValue, discount, digits) {
  var amount = unitValue * qty;
  if (discount != 0) amount = amount * (100 - discount) / 100;
  if (digits > iCurrencyDigits) amount = amount / Math.pow(10, digits - iCurrencyDigits);
  return Math.round(amount);
}

// The line total of a row from its fields; false (after the message) when the discount is wrong.
// A quantity or price that is no number is refused beside its field and keeps its text; the line
// then counts as nothing, here and in the totals the server sends, so the totals follow the lines.
function LUpdateLineTotal(row, checkDiscount) {
  var qtyField = LCellField(row, 0);
  var qtyText = qtyField.value;
  if (qtyText === '') qtyField.value = LCellField(row, 1).value === '' ? '' : '0';
  var qtyOk = IsNumber(qtyText);
  LFieldMessage(qtyField, qtyOk ? '' : 'Please enter a valid item quantity.');
  var qty = qtyOk ? LLocaleFormatTextToFloat(qtyText || '0') : 0;
  var priceField = LCellField(row, 3);
  var priceText = priceField.value;
  var priceOk = IsCurrency(priceText === '' ? '0' : priceText);
  if (!priceOk) LFieldMessage(priceField, 'Please enter a proper "UnitValue".');
  else if (priceField.qmMessage && priceField.qmMessage.textContent == 'Please enter a proper "UnitValue".') LFieldMessage(priceField, '');
  var money = priceOk ? LParseMoney(priceText) : {amount: 0, digits: 0};
  var discount = 0;
  var discountText = LCellField(row, 4).value;
  if (LDiscountShown() && discountText !== '' && !LIsFixedDiscountRow(row)) {
    discount = LLocaleFormatPercentagesToFloat(discountText);
    if (checkDiscount && (isNaN(discount) || discount < 0 || discount > 100)) {
      LFieldMessage(LCellField(row, 4), 'The discount percent must be positive and less than 100.');
      return false;
    }
  }
  if (checkDiscount) LFieldMessage(LCellField(row, 4), '');
  LCellField(row, 6).value = LLocaleFormatCurrencyToText(calcLineTotal(qty, money.amount, discount, money.digits));
  return true;
}

function doQtyChange(obj) {
  var row = LRowOf(obj);
  if (!LUpdateLineTotal(row, true)) return;
  testInput();
  doRowColorChange(row);
  generateRequestTax();
}

function LApplyItem(row, k) {
  LCatalogue();
  LCellField(row, 1).value = aItemCodes[k];
  LCellField(row, 2).value = aItemDescriptions[k];
  LCellField(row, 3).value = aItems[k][2];
  var documentTax = LFieldByName('123');
  var choice = documentTax && documentTax.selectedIndex > 0 ? documentTax.selectedIndex : aItems[k][3];
  var tax = LCellField(row, 5);
  tax.selectedIndex = choice < 0 || choice >= tax.options.length ? 0 : choice;
  if (LCellField(row, 0).value === '') LCellField(row, 0).value = '1';
}

function LItemChanged(obj, list) {
  CloseCombobox();
  var row = LRowOf(obj);
  if (LIsFixedDiscountRow(row)) { LCellField(row, 1).value = szDiscountText; return; }
  var k = LFindItem(list, obj.value);
  if (k >= 0) {
    LApplyItem(row, k);
    if (!LUpdateLineTotal(row, true)) return;
    testInput();
  }
  doRowColorChange(row);
  generateRequestTax();
}

function doItemChange(obj) { LItemChanged(obj, 'code'); }
function doItemChangeDescr(obj) { LItemChanged(obj, 'description'); }

function doUnitValueChange(obj) {
  var row = LRowOf(obj);
  var priceField = LCellField(row, 3);
  var money = LParseMoney(priceField.value);
  LFieldMessage(priceField, '');
  if (priceField.value !== '' && !IsCurrency(priceField.value)) {
    LUpdateLineTotal(row, false);
    testInput();
    generateRequestTax();
    return;
  }
  if (LCellField(row, 1).value == szDiscountText && money.amount > 0 && !LIsFixedDiscountRow(row)) {
    LFieldMessage(priceField, 'Please enter a proper value. Discount should be negative');
    priceField.value = '';
    return;
  }
  // An empty price stays empty: the user may be about to type it.
  if (LCellField(row, 1).value !== '' && priceField.value !== '')
    priceField.value = LLocaleFormatCurrencyToText(money.amount, money.digits);
  if (LDiscountShown()) {
    var discountField = LCellField(row, 4);
    var discount = LLocaleFormatPercentagesToFloat(discountField.value || '0');
    LFieldMessage(discountField, '');
    if (isNaN(discount) || discount < 0 || discount > 100) {
      LFieldMessage(discountField, 'The discount percent must be positive and less than 100.');
      discountField.value = '';
      return;
    }
    discountField.value = discount.toFixed(2).replace('.', cDecimalCharacter) + '%';
  }
  LUpdateLineTotal(row, false);
  testInput();
  generateRequestTax();
}

function getTotalItemQty(code, tbody) {
  var sum = 0;
  for (var i = 1; i < tbody.rows.length; i++) {
    var row = tbody.rows[i];
    if (LIsEmptyListRow(row) || row.style.display == 'none') continue;
    if (LCellField(row, 1).value != code) continue;
    var qty = LCellField(row, 0).value;
    if (qty != '-1' && IsNumber(qty)) sum += LLocaleFormatTextToFloat(qty || '0');
  }
  return sum;
}

// The stock warning: a new document's row is drawn red when what the table takes of a managed item
// leaves less than its warning quantity in stock.
function doRowColorChange(row) {
  var origid = document.getElementById('origid');
  if (origid && origid.value !== '') return;
  var k = LFindItem('code', LCellField(row, 1).value);
  var red = false;
  if (k >= 0) {
    var warn = aItems[k][4], stock = aItems[k][5];
    red = warn > 0 && stock - getTotalItemQty(aItemCodes[k], findTable()) < warn;
  }
  for (var c = 0; c <= 6; c++) { var f = LCellField(row, c); if (f) f.style.color = red ? '#c00000' : ''; }
}

function pdlCustomerTaxSelChange() {
  var table = findTable();
  if (!table || (table.rows.length > 1 && LIsEmptyListRow(table.rows[1]))) return;
  var documentTax = LFieldByName('123');
  var index = documentTax ? documentTax.selectedIndex : 0;
  for (var i = 1; i < table.rows.length; i++) {
    var row = table.rows[i];
    var tax = LCellField(row, 5);
    if (!tax) continue;
    if (index == 0) {
      var k = LFindItem('code', LCellField(row, 1).value);
      if (k >= 0) tax.selectedIndex = aItems[k][3];
    } else {
      tax.selectedIndex = index;
    }
  }
  generateRequestTax();
}

// ---- Replies ----

// The name=value pairs of a look-up reply, each value URL-decoded.
function LPairs(reply) {
  var pairs = [];
  var parts = String(reply).split('&');
  for (var i = 0; i < parts.length; i++) {
    var at = parts[i].indexOf('=');
    if (at < 0) continue;
    pairs.push([trimAll(parts[i].substring(0, at)), LDecode(parts[i].substring(at + 1))]);
  }
  return pairs;
}

function ClearDropDown(select) { if (select) while (select.options.length) select.remove(0); }

function UpdateCustInfo(reply) {
  var bill = LFieldByName('130'), ship = LFieldByName('136');
  if (bill) bill.value = '';
  if (ship) ship.value = '';
  var pairs = LPairs(reply);
  for (var i = 0; i < pairs.length; i++) {
    var name = pairs[i][0], value = pairs[i][1];
    if (name == 'address' && bill) bill.value = value;
    else if (name == 'shippingaddress' && ship) ship.value = value;
    else if (name == 'salesperson' && LFieldByName('120')) LFieldByName('120').value = value;
    else if (name == 'tax') { iDefaultTaxRate = Number(value); if (LFieldByName('123')) LFieldByName('123').selectedIndex = Number(value); }
    else if (name == 'paymentterms' && LFieldByName('115')) {
      LFieldByName('115').selectedIndex = Number(value) - 1;
      if (LFieldByName('117')) LFieldByName('117').disabled = Number(value) != 2;
    } else if (name == 'paymenttermsdays' && LFieldByName('117')) LFieldByName('117').value = value;
  }
  pdlCustomerTaxSelChange();
}

function UpdateSupInfo(reply) {
  var bill = LFieldByName('130');
  if (bill) bill.value = '';
  var pairs = LPairs(reply);
  for (var i = 0; i < pairs.length; i++) {
    if (pairs[i][0] == 'address' && bill) bill.value = pairs[i][1];
    else if (pairs[i][0] == 'tax') {
      iDefaultTaxRate = Number(pairs[i][1]);
      if (LFieldByName('123')) LFieldByName('123').selectedIndex = pairs[i][1] == '1' ? 1 : 0;
    }
  }
  pdlCustomerTaxSelChange();
}

function UpdateSelectList(reply) {
  var list = LFieldByName('234');
  if (!list) return;
  list.add(new Option('', ''));
  var keys = trimAll(reply).split(',');
  for (var i = 0; i < keys.length; i++) if (keys[i] !== '') list.add(new Option(keys[i], keys[i]));
}

function LShowTotalLine(id, text) {
  var e = document.getElementById(id);
  if (!e) return;
  e.textContent = '';
  var b = document.createElement('b');
  b.textContent = text;
  e.appendChild(b);
  e.style.visibility = 'visible';
}

function UpdateTotalInfo(reply) {
  var ids = ['textt', 'textst', 'textsc'];
  for (var n = 1; n <= iTaxRatesCount; n++) ids.push('text' + n);
  for (var i = 0; i < ids.length; i++) { var e = document.getElementById(ids[i]); if (e) e.style.visibility = 'hidden'; }
  var pairs = LPairs(reply);
  for (var j = 0; j < pairs.length; j++) {
    var name = pairs[j][0], value = pairs[j][1];
    if (name == 'textt' || name == 'textst' || name == 'textsc') LShowTotalLine(name, value);
    else if (/^tax[0-9]+$/.test(name)) LShowTotalLine('text' + name.substring(3), value);
    else if (name == 'fixeddisc' && iDiscountFixed != iNoDiscountFixedItem) {
      var row = LRowOf(document.getElementById(String(400 + 10 * (iDiscountFixed - 1))));
      if (row) { LCellField(row, 3).value = value; LCellField(row, 6).value = value; }
    }
  }
}

// ---- The totals request ----

function processCallBackTax(text) { UpdateTotalInfo(text); }

function cbTaxSelChange(url, custid) {
  var table = findTable();
  if (!table || (table.rows.length > 1 && LIsEmptyListRow(table.rows[1]))) return;
  var body = 'reservedpara=0', c = 0, deletedAbove = 0;
  for (var i = 1; i < table.rows.length; i++) {
    var row = table.rows[i];
    var qty = LCellField(row, 0).value;
    if (qty == '-1') { if (iDiscountFixed != iNoDiscountFixedItem && i < iDiscountFixed) deletedAbove++; continue; }
    var priceText = LCellField(row, 3).value;
    var money = LParseMoney(priceText);
    // A price that is no number goes as typed: the server counts its line as nothing.
    var price = IsCurrency(priceText === '' ? '0' : priceText) ?
        LLocaleFormatCurrencyToTextNoCurrencySymbol(money.amount, money.digits) : priceText;
    body += '&Qty' + c + '=' + encodeURIComponent(qty) +
            '&UnitValue' + c + '=' + encodeURIComponent(price) +
            '&Discount' + c + '=' + encodeURIComponent(LCellField(row, 4).value) +
            '&TaxIndex' + c + '=' + LCellField(row, 5).selectedIndex;
    c++;
  }
  var fixed = iDiscountFixed == iNoDiscountFixedItem ? iDiscountFixed : iDiscountFixed - deletedAbove;
  var customer = LFieldByName('109') || LFieldByName('108');
  url += '&customer=' + encodeURIComponent(customer ? customer.value : '') + '&itemcount=' + c +
         '&bDontShowDiscountColumn=' + (LDiscountShown() ? 'false' : 'true') + '&iDiscountFixed=' + fixed;
  var req = initAJAXRequest('totals');
  req.open('POST', url, true);
  req.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  req.onreadystatechange = function() {
    if (req.readyState == 4 && req.status == 200 && req === oRequests.totals) processCallBackTax(req.responseText);
  };
  req.send(body);
}

// The page's own forms replace these two.
function generateRequestTax() {
  var tax = LFieldByName('123'), shipping = LFieldByName('138'), shippingTax = LFieldByName('215');
  cbTaxSelChange('pdltaxselchange?cbtax=' + (tax ? tax.selectedIndex : 0) + '&sc=' +
                 encodeURIComponent(shipping ? shipping.value : '') + '&cbshtax=' + (shippingTax ? shippingTax.selectedIndex : 0));
}
function testInput() {
  if (typeof bAllowEditing != 'undefined' && !bAllowEditing) { disableSubmitButtons(); return; }
  if (isListBlank() || !testListInput()) disableSubmitButtons(); else enableSubmitButtons();
}

// ---- Rows ----

function LCell(row, child, align) {
  var cell = row.insertCell(-1);
  cell.className = 'hltd';
  cell.vAlign = 'middle';
  if (align) cell.align = align;
  if (child) cell.appendChild(child);
  return cell;
}

function LInput(id, size, handlers) {
  var input = document.createElement('input');
  input.type = 'text';
  input.id = input.name = String(id);
  if (size) input.size = size;
  for (var name in handlers) input.setAttribute(name.substring(0, 2) == 'on' ? 'data-' + name : name, handlers[name]);
  return input;
}

function showDiscountColumn() {
  var table = findTable();
  if (!table) return;
  for (var i = 0; i < table.rows.length; i++) if (table.rows[i].cells.length > 4) table.rows[i].cells[4].style.display = '';
  bDontShowDiscountColumn = false;
}

function doAddRow(rowtype) {
  var table = findTable();
  if (!table) return;
  for (var r = 1; r < table.rows.length; r++) if (LIsEmptyListRow(table.rows[r])) { table.deleteRow(r); break; }
  if (rowtype == 2) showDiscountColumn();
  var n = table.rows.length;
  var row = table.insertRow(-1);
  row.className = 'tr1';
  var length = document.getElementById('iRowLength');
  if (length) length.value = n;
  var base = 400 + 10 * (n - 1);
  if (rowtype == 2) {
    iDiscountFixed = n;
    var fixedField = document.getElementById('iDiscountFixed');
    if (fixedField) fixedField.value = n;
  }
  var qty = LInput(base, bSmallScreen ? 3 : 5, {onblur: 'doQtyChange(this);'});
  qty.value = '1';
  if (rowtype == 2) qty.readOnly = true;
  LCell(row, qty, 'center');
  var code = LInput(base + 1, 0, {onchange: 'doItemChange(this);', onblur: 'doItemChange(this);',
                                  oninput: 'qzcomboItemMatchesShow(this);', autocomplete: 'off'});
  code.style.width = bSmallScreen ? '5em' : '8em';
  if (rowtype) code.value = szDiscountText;
  LCell(row, code, 'center');
  var descr = LInput(base + 2, 0, {onchange: 'doItemChangeDescr(this);', onblur: 'doItemChangeDescr(this);',
                                   oninput: 'qzcomboItemDescriptionMatchesShow(this);', autocomplete: 'off'});
  descr.style.width = bSmallScreen ? '5em' : '8em';
  if (rowtype) descr.value = szDiscountText;
  LCell(row, descr, 'center');
  var price = LInput(base + 3, bSmallScreen ? 8 : 10, {onblur: 'doUnitValueChange(this);'});
  price.value = LLocaleFormatCurrencyToText(0);
  if (rowtype == 2) price.readOnly = true;
  LCell(row, price, 'right');
  var discount = LInput(base + 4, 10, {onblur: 'doUnitValueChange(this);'});
  discount.value = '0' + cDecimalCharacter + '00%';
  var discountCell = LCell(row, discount, 'right');
  if (bDontShowDiscountColumn || bSmallScreen) discountCell.style.display = 'none';
  var tax = document.createElement('select');
  tax.name = tax.id = String(base + 5);
  tax.style.width = '7em';
  tax.setAttribute('data-onchange', 'generateRequestTax();');
  tax.setAttribute('data-onblur', 'generateRequestTax();');
  for (var i = 0; i < aItemTax.length; i++) tax.add(new Option(aItemTax[i], i + '$' + aItemTax[i]));
  if (rowtype && aItemTax.length >= 2) tax.selectedIndex = 1;
  if (rowtype == 2) tax.disabled = true;
  var taxCell = LCell(row, tax, 'center');
  if (bSmallScreen) taxCell.style.display = 'none';
  var total = LInput(base + 6, bSmallScreen ? 8 : 10, {});
  total.readOnly = true;
  LCell(row, total, 'right');
  var trash = document.createElement('img');
  trash.height = trash.width = 16;
  trash.src = 'trash.svg';
  trash.alt = trash.title = 'Delete Item';
  trash.addEventListener('click', function() { doDeleteRow(trash); });
  var actions = LCell(row, null, 'center');
  actions.appendChild(LMoveButton(-1));
  actions.appendChild(LMoveButton(1));
  actions.appendChild(trash);
  if (rowtype == 2) lelementDisabledSetById(szDiscountPercentageButton, true);
  testInput();
  return row;
}

// A row added by its button: the focus goes into its first field that takes typing.
function doAddRowByButton(rowtype) {
  var row = doAddRow(rowtype);
  if (!row) return;
  var fields = row.querySelectorAll('input, select');
  for (var i = 0; i < fields.length; i++) {
    if (fields[i].disabled || fields[i].readOnly || fields[i].type == 'hidden') continue;
    fields[i].focus();
    return;
  }
}

function doDeleteRow(obj) {
  if (!confirm(szDeleteRowQuestion)) return;
  var row = LRowOf(obj);
  var fixed = LIsFixedDiscountRow(row);
  LCellField(row, 0).value = '-1';
  row.style.display = 'none';
  if (isListBlank()) disableSubmitButtons(); else enableSubmitButtons();
  if (fixed) {
    iDiscountFixed = iNoDiscountFixedItem;
    var fixedField = document.getElementById('iDiscountFixed');
    if (fixedField) fixedField.value = iNoDiscountFixedItem;
    lelementDisabledSetById(szDiscountPercentageButton, false);
  }
  generateRequestTax();
}

// ---- Moving rows ----
// Rows are form fields named by their place (row i owns 400 + 10 i ... + 6), so a row that moves
// takes the names of its new place: the rows trade places in the table and every row after the
// header is named again by where it stands. The fixed percentage discount row stays the one it
// was, wherever it goes. Rows deleted in the browser (hidden, quantity '-1') are passed over.

function LMoveButton(direction) {
  var b = document.createElement('button');
  b.type = 'button';
  b.className = 'rowmove';
  b.title = direction < 0 ? 'Move Up' : 'Move Down';
  b.textContent = direction < 0 ? '\u25B2' : '\u25BC';
  b.setAttribute('data-onclick', 'doMoveRow(this, ' + direction + ');');
  return b;
}

function LNameRowFields(row, index) {
  var base = 400 + 10 * (index - 1);
  for (var c = 0; c <= 6; c++) {
    var f = LCellField(row, c);
    if (f) f.id = f.name = String(base + c);
  }
}

function doMoveRow(obj, direction) {
  var table = findTable();
  var row = LRowOf(obj);
  if (!table || !row) return;
  var fixedRow = null;
  if (iDiscountFixed != iNoDiscountFixedItem) fixedRow = LRowOf(document.getElementById(String(400 + 10 * (iDiscountFixed - 1))));
  var other = row;
  do {
    other = direction < 0 ? other.previousElementSibling : other.nextElementSibling;
  } while (other && other.style.display == 'none');
  if (!other || other.rowIndex < 1 || LIsEmptyListRow(other)) return;
  CloseCombobox();
  if (direction < 0) other.parentNode.insertBefore(row, other); else other.parentNode.insertBefore(other, row);
  for (var i = 1; i < table.rows.length; i++) {
    if (LIsEmptyListRow(table.rows[i])) continue;
    LNameRowFields(table.rows[i], i);
    table.rows[i].className = i % 2 ? 'tr1' : 'tr0';
  }
  if (fixedRow) {
    iDiscountFixed = fixedRow.rowIndex;
    var fixedField = document.getElementById('iDiscountFixed');
    if (fixedField) fixedField.value = iDiscountFixed;
  }
  generateRequestTax();
}

// ---- Choosing items while typing: one list for the whole page ----

var oItemChoices = null, oItemChoicesFor = null;
var kMostItemChoices = 50;

function CloseCombobox() {
  if (oItemChoices) oItemChoices.style.display = 'none';
  oItemChoicesFor = null;
}

function LShowItemChoices(obj, names) {
  if (!oItemChoices) {
    oItemChoices = document.createElement('div');
    oItemChoices.id = 'itemChoices';
    oItemChoices.className = 'selectBoxOptionContainer';
    oItemChoices.setAttribute('role', 'listbox');
    document.body.appendChild(oItemChoices);
  }
  var typed = obj.value.toLowerCase();
  oItemChoices.textContent = '';
  var shown = 0;
  for (var i = 0; i < names.length && shown < kMostItemChoices; i++) {
    if (names[i].toLowerCase().indexOf(typed) != 0) continue;
    var option = document.createElement('div');
    option.className = 'selectBoxAnOption';
    option.setAttribute('role', 'option');
    option.textContent = names[i];
    option.onmousedown = function(event) {
      event.preventDefault();
      var input = oItemChoicesFor;
      input.value = this.textContent;
      CloseCombobox();
      input.dispatchEvent(new Event('change', {bubbles: true}));
    };
    oItemChoices.appendChild(option);
    shown++;
  }
  if (!shown) { CloseCombobox(); return; }
  var box = obj.getBoundingClientRect();
  oItemChoices.style.position = 'absolute';
  oItemChoices.style.left = (box.left + window.scrollX) + 'px';
  oItemChoices.style.top = (box.bottom + window.scrollY) + 'px';
  oItemChoices.style.minWidth = box.width + 'px';
  oItemChoices.style.display = 'block';
  oItemChoicesFor = obj;
}

function qzcomboItemMatchesShow(obj) { LCatalogue(); LShowItemChoices(obj, aItemCodes); }
function qzcomboItemDescriptionMatchesShow(obj) { LCatalogue(); LShowItemChoices(obj, aItemDescriptions); }

// ---- Header fields ----

function doChangeDate() {
  var field = LFieldByName('213');
  var ok = LIsCalendarDate(field.value);
  LFieldMessage(field, ok ? '' : 'Please enter a valid "date".');
  if (ok) testInput();
}
function doChangePaymentTerms() {
  LFieldByName('117').disabled = LFieldByName('115').selectedIndex != 1;
  testInput();
}
function doChangeDays() {
  var field = LFieldByName('117');
  var bad = !IsNumber(field.value);
  LFieldMessage(field, bad ? 'Please enter a proper "Days" value.' : '');
  if (!bad) testInput();
}
function doChangeShippingCost() {
  var field = LFieldByName('138');
  if (field && !IsCurrency(field.value)) {
    LFieldMessage(field, 'Please enter a proper "Shipping Costs" value. For description only (non charge items) enter 0.');
  } else if (field) {
    LFieldMessage(field, '');
    var money = LParseMoney(field.value);
    field.value = LLocaleFormatCurrencyToText(money.amount, money.digits);
  }
  generateRequestTax();
  testInput();
}

// Custom fields: each side shows one value input (511 top, 513 bottom); the values of all its
// fields travel in hidden inputs named by side ("T" or "B"), field name and place. With several
// fields a drop-down (510, 512) chooses the one the input shows.
function LCustomFieldHidden(side, selectId, inputId) {
  var select = document.getElementById(selectId), input = document.getElementById(inputId);
  if (!input) return null;
  if (select && select.selectedIndex >= 0)
    return document.getElementById(side + select.options[select.selectedIndex].text + select.selectedIndex);
  return document.getElementById(side + input.getAttribute('data-field') + '0');
}
function LCustomFieldEdited(side, selectId, inputId) {
  var hidden = LCustomFieldHidden(side, selectId, inputId);
  if (hidden) hidden.value = document.getElementById(inputId).value;
}
function LCustomFieldChosen(side, selectId, inputId) {
  var hidden = LCustomFieldHidden(side, selectId, inputId);
  if (hidden) document.getElementById(inputId).value = hidden.value;
}
function doOnChangeCustomFieldsEditTop() { LCustomFieldEdited('T', '510', '511'); }
function doOnChangeCustomFieldsPullDownTop() { LCustomFieldChosen('T', '510', '511'); }
function doOnChangeCustomFieldsEditBottom() { LCustomFieldEdited('B', '512', '513'); }
function doOnChangeCustomFieldsPullDownBottom() { LCustomFieldChosen('B', '512', '513'); }

function getPartUrl(name) {
  var query = window.location.search.substring(1).split('&');
  for (var i = 0; i < query.length; i++) if (query[i].split('=')[0].toLowerCase() == name.toLowerCase()) return true;
  return false;
}
function getURLParam(name) {
  var query = window.location.search.substring(1).toLowerCase().split('&');
  for (var i = 0; i < query.length; i++) {
    var at = query[i].indexOf('=');
    if (at >= 0 && query[i].substring(0, at) == name.toLowerCase()) return LDecode(query[i].substring(at + 1));
  }
  return '';
}

function doOnLoad() {
  var locked = nPrivileges == 3 || (typeof bAllowEditing != 'undefined' && !bAllowEditing);
  var inputs = document.getElementsByTagName('input');
  var record = ['Record', 'Save as Draft', 'Save as Recurring', 'Record and Print', 'Record and Fax', 'Record and Apply', 'Record and Email'];
  for (var i = 0; i < inputs.length; i++) {
    var value = trimAll(inputs[i].value);
    if (record.indexOf(value) >= 0) inputs[i].disabled = locked;
    if (value == 'Record and Pay' && typeof bNewInvoice != 'undefined' && !bNewInvoice) inputs[i].disabled = true;
  }
  if (typeof iDiscountFixed != 'undefined' && iDiscountFixed != iNoDiscountFixedItem)
    lelementDisabledSetById(szDiscountPercentageButton, true);
  if (typeof EvOnLoad == 'function') EvOnLoad();
}

window.addEventListener('load', doOnLoad, false);
document.addEventListener('mousedown', function(event) {
  if (oItemChoices && oItemChoices.style.display == 'block' && !oItemChoices.contains(event.target)) CloseCombobox();
}, false);

// ---- Enter in the table ----

// Enter in a cell of the item table moves on to the next cell, as in a spreadsheet, instead of
// submitting the form, which would record the document at once.
document.addEventListener('keydown', function (event) {
  if (event.key !== 'Enter' || event.shiftKey || event.altKey || event.ctrlKey || event.metaKey) return;
  var table = findTable(), field = event.target;
  if (!table || !field || field.tagName !== 'INPUT' || !table.contains(field)) return;
  if (field.type === 'submit' || field.type === 'button' || field.type === 'checkbox') return;
  event.preventDefault();
  var fields = Array.prototype.filter.call(table.querySelectorAll('input, select'), function (f) {
    return f.type !== 'hidden' && f.type !== 'button' && !f.disabled && !f.readOnly && f.offsetParent !== null;
  });
  var at = fields.indexOf(field);
  if (at >= 0 && at + 1 < fields.length) fields[at + 1].focus();
});
