// Dates in the text of date fields. The format is aDateFormat when a page sets it (letters d, m
// and y, e.g. 'dd.mm.yyyy'), else 'mm/dd/yyyy'. LParseDate gives a Date or null; LFormatDate the
// text of a Date; LTodayText today's text.
function LDateFormat() { return typeof aDateFormat == 'string' && aDateFormat ? aDateFormat : 'mm/dd/yyyy'; }

function LFormatDate(date, format) {
  format = format || LDateFormat();
  var pad = function(n, width) { n = String(n); while (n.length < width) n = '0' + n; return n; };
  return format.replace(/y+|m+|d+/gi, function(part) {
    var c = part.charAt(0).toLowerCase();
    if (c == 'y') return part.length <= 2 ? pad(date.getFullYear() % 100, 2) : String(date.getFullYear());
    if (c == 'm') return pad(date.getMonth() + 1, part.length > 1 ? 2 : 1);
    return pad(date.getDate(), part.length > 1 ? 2 : 1);
  });
}

function LParseDate(text, format) {
  format = (format || LDateFormat()).toLowerCase();
  var order = [], match;
  var letters = /y+|m+|d+/g;
  while ((match = letters.exec(format)) !== null) order.push(match[0].charAt(0));
  var numbers = String(text || '').match(/\d+/g);
  if (!numbers || numbers.length != order.length) return null;
  var year = 0, month = 0, day = 0;
  for (var i = 0; i < order.length; i++) {
    var n = parseInt(numbers[i], 10);
    if (order[i] == 'y') year = numbers[i].length <= 2 ? 2000 + n : n;
    else if (order[i] == 'm') month = n;
    else day = n;
  }
  var date = new Date(year, month - 1, day);
  if (date.getFullYear() != year || date.getMonth() != month - 1 || date.getDate() != day) return null;
  return date;
}

function LTodayText() { return LFormatDate(new Date()); }

// A form's hidden "gmtzone" field goes with it holding the browser's time-zone offset in minutes
// (Date.getTimezoneOffset), filled once the page is read.
(function() {
  function fill() {
    var fields = document.getElementsByName('gmtzone');
    for (var i = 0; i < fields.length; i++) fields[i].value = String((new Date).getTimezoneOffset());
  }
  if (document.readyState == 'loading') document.addEventListener('DOMContentLoaded', fill, false);
  else fill();
})();
