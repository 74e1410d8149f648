// The filter bar of a document list: the period drop-down (102), the start and end dates (103, 104)
// and the customer or supplier drop-down (105). The bar's element #listfilter names the list page
// (data-page), whether a change reloads the list (data-reloads), the party ("customer" or
// "supplier", data-party) and the session's form token its posts carry (data-token). A change of
// the period or the dates is posted to the list's "periodchange" or "datechange" page, a change of
// the party to its "customerchange" or "supplierchange" page; doUpdate loads the list as filtered.
// runRecurring(page) posts the ticked schedules of a recurring view to its run page with the form
// token, shows the answer and loads the recurring view again.
(function() {
  function settings() {
    var bar = document.getElementById('listfilter');
    return {
      page: bar ? bar.getAttribute('data-page') || '' : '',
      reloads: bar ? bar.getAttribute('data-reloads') == '1' : false,
      party: bar ? bar.getAttribute('data-party') || 'customer' : 'customer',
      token: bar ? bar.getAttribute('data-token') || '' : ''
    };
  }
  function field(id) { return document.getElementById(id); }

  function post(url, body, done) {
    var r = new XMLHttpRequest();
    r.open('POST', url, true);
    r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
    r.setRequestHeader('X-CSRF-Token', settings().token);
    r.onreadystatechange = function() { if (r.readyState == 4) done(r); };
    r.send(body);
  }

  // The dates of a "datestart=...&dateend=..." answer, into the date fields.
  function takeDates(text) {
    var parts = text.split('&');
    for (var i = 0; i < parts.length; i++) {
      var at = parts[i].indexOf('=');
      if (at < 0) continue;
      var name = parts[i].substring(0, at).trim(), value = parts[i].substring(at + 1);
      if (name == 'filterdatestart' && value) field('103').value = value;
      if (name == 'filterdateend' && value) field('104').value = value;
    }
  }

  function selectedParty() {
    var s = field('105');
    if (!s || s.selectedIndex < 0) return '';
    var v = s.options[s.selectedIndex].value;
    return v.substring(v.lastIndexOf('$') + 1);
  }

  function enableDates(on) {
    ['103', '104'].forEach(function(id) {
      var f = field(id);
      if (!on) f.value = '';
      f.disabled = !on;
      var buttons = document.getElementsByName(id + '_datepick');
      for (var j = 0; j < buttons.length; j++) buttons[j].disabled = !on;
    });
  }

  function dateError(control, text) {
    var m = field('dateerror');
    var was = document.querySelector('[aria-describedby=dateerror]');
    if (was) {
      was.removeAttribute('aria-invalid');
      was.removeAttribute('aria-describedby');
    }
    if (!text) {
      if (m) m.parentNode.removeChild(m);
      return;
    }
    if (!m) {
      m = document.createElement('span');
      m.id = 'dateerror';
      m.className = 'fielderror';
      m.setAttribute('role', 'alert');
    }
    var at = control.parentNode.parentNode;
    at.parentNode.insertBefore(m, at.nextSibling);
    m.textContent = text;
    control.setAttribute('aria-invalid', 'true');
    control.setAttribute('aria-describedby', 'dateerror');
    control.focus();
  }

  function checkDates(startChanged) {
    field('102').selectedIndex = 1;
    var s = field('103'), e = field('104');
    if (!s.value) { dateError(s, 'Blank start date!'); return; }
    if (!e.value) { dateError(e, 'Blank end date!'); return; }
    if (s.value > e.value) {
      if (startChanged) {
        s.value = '';
        dateError(s, 'Invalid start date!');
      } else {
        e.value = '';
        dateError(e, 'Invalid end date!');
      }
      return;
    }
    dateError(null, '');
    var list = settings();
    post(list.page + 'datechange', 'start=' + encodeURIComponent(s.value) + '&end=' + encodeURIComponent(e.value),
         function() { if (list.reloads) doUpdate(true); });
  }

  window.doUpdate = function doUpdate(withDates) {
    var list = settings(), t = document.getElementsByName('type')[0];
    var url = list.page + '?' + (t ? 'type=' + encodeURIComponent(t.value) : '') + '&filterperiod=' +
              field('102').selectedIndex;
    if (withDates)
      url += '&filterdatestart=' + encodeURIComponent(field('103').value) + '&filterdateend=' +
             encodeURIComponent(field('104').value);
    window.location = url + '&filter' + list.party + '=' + selectedParty();
  };

  window.doOnChangePeriod = function doOnChangePeriod() {
    var list = settings(), p = field('102').selectedIndex;
    var body = 'rps=' + p + '&start=' + encodeURIComponent(field('103').value) + '&end=' +
               encodeURIComponent(field('104').value);
    enableDates(p != 0);
    post(list.page + 'periodchange', body, function(r) {
      if (r.status == 200) takeDates(r.responseText);
      if (list.reloads) doUpdate(r.status == 200 || p == 0);
    });
  };

  window.doOnChangeDateStart = function doOnChangeDateStart() { checkDates(true); };
  window.doOnChangeDateEnd = function doOnChangeDateEnd() { checkDates(false); };

  window.doOnChangeCustomer = function doOnChangeCustomer() {
    var list = settings();
    post(list.page + list.party + 'change', list.party + '=' + selectedParty(),
         function() { if (list.reloads) doUpdate(true); });
  };
  window.doOnChangeSupplier = window.doOnChangeCustomer;

  window.runRecurring = function runRecurring(runPage) {
    var table = document.querySelector('table.hltbl');
    if (!table || table.querySelector('tr.empty')) return;
    var body = 'reservedpara=0', n = 0;
    for (var i = 1; i < table.rows.length; i++) {
      var cells = table.rows[i].cells;
      if (!cells.length) continue;
      var box = cells[0].getElementsByTagName('input')[0];
      if (box && box.checked) {
        body += '&ref' + n + '=' + encodeURIComponent(cells[1].textContent.trim());
        n++;
      }
    }
    post(runPage + '?cust=' + n, body, function(r) {
      if (r.status == 200) alert(r.responseText.trim());
      window.location = settings().page + '?type=recurring';
    });
  };
})();
