// Gives every form control of a page a name that a screen reader reads out. Pages write their
// fields as rows of a label cell and a field cell; a control that no label names yet gets one:
// the text right before it ("Number:"), else its row's label cell (made a <label for> when the
// control has an id), else the header of its table column with the row's number.
(function() {
  function isNamed(control) {
    if (control.getAttribute('aria-label') || control.getAttribute('aria-labelledby') || control.title) return true;
    if (control.labels && control.labels.length) return true;
    return false;
  }

  function textBefore(control) {
    var node = control.previousSibling;
    while (node && node.nodeType == 3 && !node.textContent.trim()) node = node.previousSibling;
    return node && node.nodeType == 3 ? node.textContent.trim() : '';
  }

  function labelCell(control) {
    var cell = control.closest('td, th');
    var row = cell && cell.parentNode;
    if (!row || row.tagName != 'TR' || row.cells[0] == cell) return null;
    var first = row.cells[0];
    if (first.querySelector('input, select, textarea, button')) return null;
    return first.textContent.trim() ? first : null;
  }

  function shown(cells) {
    return Array.prototype.filter.call(cells, function(c) { return c.style.display != 'none' && !c.hidden; });
  }

  // The header of the control's column, counted over the cells shown (a narrow screen hides
  // some), and the row's number; "Line N" when the header names nothing.
  function columnName(control) {
    var cell = control.closest('td');
    var table = cell && cell.closest('table');
    if (!table) return '';
    var header = table.querySelector('tr');
    if (!header || header == cell.parentNode) return '';
    var row = Array.prototype.indexOf.call(table.rows, cell.parentNode);
    var heads = shown(header.cells), at = shown(cell.parentNode.cells).indexOf(cell);
    var text = at >= 0 && heads[at] ? heads[at].textContent.trim() : '';
    return (text || 'Line') + ' ' + row;
  }

  function name(control) {
    if (isNamed(control)) return;
    var text = textBefore(control);
    if (text) { control.setAttribute('aria-label', text.replace(/:$/, '')); return; }
    var cell = labelCell(control);
    if (cell) {
      if (control.id && !cell.querySelector('label') && !cell.getAttribute('data-named')) {
        var label = document.createElement('label');
        label.htmlFor = control.id;
        while (cell.firstChild) label.appendChild(cell.firstChild);
        cell.appendChild(label);
        cell.setAttribute('data-named', '1');
      } else {
        control.setAttribute('aria-label', cell.textContent.trim().replace(/:$/, ''));
      }
      return;
    }
    text = columnName(control);
    if (text) control.setAttribute('aria-label', text);
  }

  var kControls = 'input:not([type=hidden]):not([type=submit]):not([type=button]):not([type=image]), select, textarea';
  function nameAll(root) {
    root = root || document;
    if (root.matches && root.matches(kControls)) name(root);
    var controls = root.querySelectorAll(kControls);
    for (var i = 0; i < controls.length; i++) name(controls[i]);
  }

  window.LNameFormControls = nameAll;
  if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', function() { nameAll(); }, false);
  else nameAll();
  // Rows that a page's script adds later (item rows) are named as they arrive.
  if (window.MutationObserver) {
    new MutationObserver(function(changes) {
      for (var i = 0; i < changes.length; i++)
        for (var j = 0; j < changes[i].addedNodes.length; j++)
          if (changes[i].addedNodes[j].nodeType == 1) nameAll(changes[i].addedNodes[j]);
    }).observe(document.documentElement, { childList: true, subtree: true });
  }
})();
