// The date picker: NewCalendar(event, id) opens a month calendar under the pressed button and
// writes the chosen day into the input with that id (in the format of datetime.js), firing its
// change event. Its texts are aMonthNames, aWeekDayNames (Monday first), aSelectDate and
// aTodayIs, which a page's own script may set otherwise.
var aMonthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
                   'November', 'December'];
var aWeekDayNames = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];
var aSelectDate = 'Select Date';
var aTodayIs = 'Today is';
function NewCalendar(event, id) {
  var input = document.getElementById(String(id));
  if (!input || input.disabled) return false;
  var anchor = (event && event.target && event.target.nodeType == 1 && event.target) || input;
  if (anchor.closest && anchor.closest('button')) anchor = anchor.closest('button');
  anchor.setAttribute('data-popup-owner', '1');
  var chosen = (typeof LParseDate == 'function' && LParseDate(input.value)) || null;
  var shown = chosen || new Date();
  var month = shown.getMonth(), year = shown.getFullYear();
  var panel = document.createElement('div');
  panel.id = 'calendar' + id;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', typeof aSelectDate == 'string' ? aSelectDate : 'Select Date');

  function button(text, label, onclick) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    if (label) b.setAttribute('aria-label', label);
    b.onclick = onclick;
    return b;
  }

  function draw() {
    panel.textContent = '';
    var head = document.createElement('div');
    head.className = 'calhead';
    head.appendChild(button('\u2039', 'Previous month', function() { if (--month < 0) { month = 11; year--; } draw(); }));
    var title = document.createElement('span');
    title.textContent = (typeof aMonthNames != 'undefined' ? aMonthNames[month] : String(month + 1)) + ' ' + year;
    head.appendChild(title);
    head.appendChild(button('\u203A', 'Next month', function() { if (++month > 11) { month = 0; year++; } draw(); }));
    panel.appendChild(head);
    var table = document.createElement('table');
    table.className = 'caltable';
    var row = table.insertRow(-1);
    for (var w = 0; w < 7; w++) {
      var th = document.createElement('th');
      th.textContent = typeof aWeekDayNames != 'undefined' ? aWeekDayNames[w] : '';
      row.appendChild(th);
    }
    var first = new Date(year, month, 1);
    var lead = (first.getDay() + 6) % 7;  // Monday first
    var days = new Date(year, month + 1, 0).getDate();
    var today = new Date();
    row = table.insertRow(-1);
    for (var i = 0; i < lead; i++) row.insertCell(-1);
    for (var d = 1; d <= days; d++) {
      if (row.cells.length == 7) row = table.insertRow(-1);
      var cell = row.insertCell(-1);
      var day = button(String(d), null, (function(dayNumber) {
        return function() {
          input.value = LFormatDate(new Date(year, month, dayNumber));
          input.dispatchEvent(new Event('change', {bubbles: true}));
          LHidePopup();
          input.focus();
        };
      })(d));
      day.className = 'calday';
      if (chosen && chosen.getFullYear() == year && chosen.getMonth() == month && chosen.getDate() == d) day.className += ' calchosen';
      if (today.getFullYear() == year && today.getMonth() == month && today.getDate() == d) day.className += ' caltoday';
      cell.appendChild(day);
    }
    panel.appendChild(table);
    var foot = document.createElement('div');
    foot.className = 'calfoot';
    foot.appendChild(button((typeof aTodayIs == 'string' ? aTodayIs : 'Today is') + ' ' + LFormatDate(today), null, function() {
      input.value = LFormatDate(new Date());
      input.dispatchEvent(new Event('change', {bubbles: true}));
      LHidePopup();
    }));
    panel.appendChild(foot);
  }

  draw();
  LShowPopup(panel, anchor);
  return false;
}
