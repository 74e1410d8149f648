// Sorting of list tables (class "hltbl") in the browser. A header cell with data-sort='true' sorts
// the body rows by the data-order values of its column (data-column), or the cell's text where the
// server wrote no key of its own (the key was the text), in the same order the server
// uses: rows of a lower data-group first, rows without the cell first, then the keys compared as
// text without regard to ASCII letter case, code point by code point, or as numbers for headers
// marked data-numeric. A click on the column the table is sorted by turns the direction round.
// The sort is stable, so rows with equal keys keep their order. Rows that name row links get them
// first (see fillRowLinks).
(function() {
  function fold(c) { return c >= 65 && c <= 90 ? c + 32 : c; }

  function compareText(a, b) {
    var i = 0, j = 0;
    while (i < a.length && j < b.length) {
      var x = fold(a.codePointAt(i)), y = fold(b.codePointAt(j));
      if (x != y) return x < y ? -1 : 1;
      i += x > 0xffff ? 2 : 1;
      j += y > 0xffff ? 2 : 1;
    }
    if (i < a.length) return 1;
    if (j < b.length) return -1;
    return 0;
  }

  // Leading blanks, one optional sign, then every digit of the rest; a number past 64 bits stays
  // at the largest one, as on the server.
  var largest = BigInt('9223372036854775807');
  function keyNumber(text) {
    var p = 0;
    while (p < text.length && text.charAt(p) == ' ') p++;
    var negative = false;
    if (text.charAt(p) == '+' || text.charAt(p) == '-') negative = text.charAt(p++) == '-';
    var value = BigInt(0);
    for (; p < text.length; p++) {
      var c = text.charCodeAt(p);
      if (c < 48 || c > 57) continue;
      var digit = BigInt(c - 48);
      if (value > (largest - digit) / BigInt(10)) { value = largest; break; }
      value = value * BigInt(10) + digit;
    }
    return negative ? -value : value;
  }

  function compareNumbers(a, b) {
    var x = keyNumber(a), y = keyNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }

  function sortKey(row, column) {
    if (row.cells.length <= column) return null;
    var cell = row.cells[column];
    return cell.hasAttribute('data-order') ? cell.getAttribute('data-order') : cell.textContent;
  }

  function sortTable(table, column, ascending, numeric) {
    var body = table.tBodies[0];
    if (!body) return;
    var rows = Array.prototype.slice.call(body.rows);
    if (rows.length == 1 && rows[0].cells.length == 1 && rows[0].cells[0].colSpan > 1) return;  // the empty list
    var compare = numeric ? compareNumbers : compareText;
    var entries = rows.map(function(row, index) {
      return {row: row, index: index, group: parseInt(row.getAttribute('data-group') || '0', 10),
              key: sortKey(row, column)};
    });
    entries.sort(function(a, b) {
      if (a.group != b.group) return a.group < b.group ? -1 : 1;
      if (a.key === null || b.key === null) {
        if (a.key === null && b.key !== null) return -1;
        if (b.key === null && a.key !== null) return 1;
        return a.index - b.index;
      }
      var result = compare(a.key, b.key);
      if (!ascending) result = -result;
      return result != 0 ? result : a.index - b.index;
    });
    for (var i = 0; i < entries.length; i++) body.appendChild(entries[i].row);
    table.setAttribute('data-sortcolumn', String(column));
    table.setAttribute('data-asc', ascending ? '1' : '0');
    markHeader(table);
  }

  function markHeader(table) {
    var column = table.getAttribute('data-sortcolumn');
    var ascending = table.getAttribute('data-asc') == '1';
    var headers = table.querySelectorAll("th[data-sort='true']");
    for (var i = 0; i < headers.length; i++) {
      var mark = headers[i].querySelector('.sortmark');
      if (!mark) {
        mark = document.createElement('span');
        mark.className = 'sortmark';
        headers[i].appendChild(mark);
      }
      var active = headers[i].getAttribute('data-column') == column;
      mark.textContent = active ? (ascending ? ' \u25B2' : ' \u25BC') : '';
      headers[i].setAttribute('aria-sort', active ? (ascending ? 'ascending' : 'descending') : 'none');
    }
  }

  function onHeaderClick(event) {
    var header = event.currentTarget;
    var table = header.closest('table');
    var column = parseInt(header.getAttribute('data-column'), 10);
    if (!table || isNaN(column)) return;
    var ascending = true;
    if (table.getAttribute('data-sortcolumn') == String(column)) ascending = table.getAttribute('data-asc') != '1';
    sortTable(table, column, ascending, header.getAttribute('data-numeric') == 'true');
  }

  // Row links: a row's data-l names, for its last cells, the link of the table's template that each
  // shows ('-' for none), or in brackets the links of the cell's row menu; "{}" in the link's
  // address stands for the row's data-p.
  function fillRowLinks(template) {
    var table = template.nextElementSibling;
    if (!table || table.tagName != 'TABLE') return;
    var links = {};
    var all = template.content.querySelectorAll('a[data-l]');
    for (var i = 0; i < all.length; i++) links[all[i].getAttribute('data-l')] = all[i];
    var rows = table.querySelectorAll('tr[data-l]');
    for (var r = 0; r < rows.length; r++) {
      var row = rows[r], part = row.getAttribute('data-p') || '';
      var cells = row.getAttribute('data-l').match(/\[[^\]]*\]|[^\[]/g) || [];
      var first = row.cells.length - cells.length;
      for (var c = 0; c < cells.length; c++) {
        var cell = row.cells[first + c];
        if (!cell) continue;
        cell.classList.add('c');
        if (cells[c].charAt(0) == '[') {
          fillRowMenu(cell, cells[c].slice(1, -1), links, part);
          continue;
        }
        var link = links[cells[c]];
        if (link) cell.appendChild(rowLink(link, part));
      }
    }
  }

  function rowLink(link, part) {
    var a = link.cloneNode(false);
    a.removeAttribute('data-l');
    a.setAttribute('href', link.getAttribute('href').split('{}').join(part));
    return a;
  }

  // A row's menu: a button that opens the row's links as a list, each with its icon and its name.
  function fillRowMenu(cell, letters, links, part) {
    var menu = document.createElement('details');
    menu.className = 'rowmenu';
    var button = document.createElement('summary');
    button.textContent = 'Actions';
    var cellsOfRow = cell.parentNode.cells;
    var name = cellsOfRow.length > 1 ? cellsOfRow[1].textContent.trim() : '';
    if (name) button.setAttribute('aria-label', 'Actions for ' + name);
    menu.appendChild(button);
    var list = document.createElement('div');
    list.className = 'rowmenulist';
    for (var i = 0; i < letters.length; i++) {
      var link = links[letters.charAt(i)];
      if (!link) continue;
      var a = rowLink(link, part);
      var text = document.createElement('span');
      text.textContent = link.getAttribute('title');
      a.appendChild(text);
      list.appendChild(a);
    }
    menu.appendChild(list);
    cell.appendChild(menu);
  }

  // One row menu is open at a time, and a click elsewhere or Escape closes it.
  function closeRowMenus(except) {
    var open = document.querySelectorAll('details.rowmenu[open]');
    for (var i = 0; i < open.length; i++) if (open[i] !== except) open[i].removeAttribute('open');
  }
  document.addEventListener('click', function(event) {
    closeRowMenus(event.target.closest ? event.target.closest('details.rowmenu') : null);
  }, false);
  document.addEventListener('keydown', function(event) { if (event.key == 'Escape') closeRowMenus(null); }, false);
  // An open menu stands over the page below its button (above it when the screen ends first), not
  // inside the list's scrolling box, which would cut it; scrolling closes it.
  document.addEventListener('toggle', function(event) {
    var menu = event.target;
    if (!menu.classList || !menu.classList.contains('rowmenu') || !menu.open) return;
    var list = menu.querySelector('.rowmenulist'), at = menu.querySelector('summary').getBoundingClientRect();
    list.style.right = Math.max(0, document.documentElement.clientWidth - at.right) + 'px';
    list.style.top = list.style.bottom = '';
    if (at.bottom + list.offsetHeight + 4 > window.innerHeight && at.top > list.offsetHeight + 4)
      list.style.bottom = (window.innerHeight - at.top + 2) + 'px';
    else
      list.style.top = (at.bottom + 2) + 'px';
  }, true);
  document.addEventListener('scroll', function(event) {
    if (!event.target.closest || !event.target.closest('.rowmenulist')) closeRowMenus(null);
  }, true);

  function setUp() {
    var templates = document.querySelectorAll('template.rowlinks');
    for (var k = 0; k < templates.length; k++) fillRowLinks(templates[k]);
    var tables = document.querySelectorAll('table.hltbl[data-sortcolumn]');
    for (var t = 0; t < tables.length; t++) {
      var headers = tables[t].querySelectorAll("th[data-sort='true']");
      for (var i = 0; i < headers.length; i++) {
        headers[i].addEventListener('click', onHeaderClick, false);
        // The keyboard sorts as the pointer does.
        headers[i].addEventListener('keydown', function(event) {
          if (event.key != 'Enter' && event.key != ' ') return;
          event.preventDefault();
          onHeaderClick(event);
        }, false);
      }
      markHeader(tables[t]);
    }
  }

  window.LSortWebTable = sortTable;
  if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', setUp, false);
  else setUp();
})();
