// The pages' event handlers. A control names what it does in a data- attribute, and one listener
// of each event kind at the document runs it, so no page carries script in its markup:
//   data-onclick, data-onchange, data-oninput, data-onblur, data-ondblclick, data-onsubmit
// hold calls of the page's functions, separated by ';': fn(arg, ...). An argument is this (the
// control), event, true, false, null, a number or a quoted text. The calls run in turn; one that
// answers false ends the list and cancels what the event would do (a submit answers false to
// take the form over). Only functions of the page's own scripts are called: a name that is not a
// function, or a browser's built-in one, calls nothing and is logged.
// A submit button's click also keeps its value in document.pressed (the form's answer names the
// button pressed), and one with data-confirm asks its question first: no cancels the click.
// LAddEventListener(obj, 'onload', fn) adds fn as a listener of the event named with or without
// "on".
function LAddEventListener(obj, evName, handler) {
  if (!obj || typeof handler != 'function') return;
  if (evName.substring(0, 2) == 'on') evName = evName.substring(2);
  obj.addEventListener(evName, function(e) { handler(e); }, false);
}

// Submits the control's form (a filter that applies when it changes).
function LSubmitForm(control) {
  if (control && control.form) control.form.submit();
}

(function() {
  var kinds = {click: 'data-onclick', change: 'data-onchange', input: 'data-oninput', focusout: 'data-onblur',
               dblclick: 'data-ondblclick', submit: 'data-onsubmit'};
  // What a text once read became: calls of {name, args} where an argument is a value or a word.
  var read = {};

  function readText(text) {
    if (read.hasOwnProperty(text)) return read[text];
    var calls = [], at = 0;
    var fail = function() { console.error('Unreadable event handler: ' + text); return (read[text] = []); };
    var skip = function() { while (at < text.length && /\s/.test(text[at])) at++; };
    var take = function(pattern) {
      skip();
      var m = pattern.exec(text.substring(at));
      if (!m) return null;
      at += m[0].length;
      return m[0];
    };
    while (true) {
      skip();
      while (text[at] == ';') { at++; skip(); }
      if (at >= text.length) break;
      take(/^return\b/);
      var name = take(/^[A-Za-z_$][\w$]*/);
      if (!name || !take(/^\(/)) return fail();
      var args = [];
      if (!take(/^\)/)) {
        while (true) {
          var arg = readArgument();
          if (arg === undefined) return fail();
          args.push(arg);
          if (take(/^\)/)) break;
          if (!take(/^,/)) return fail();
        }
      }
      calls.push({name: name, args: args});
    }
    return (read[text] = calls);

    // A value {value: v}, a word {word: 'this'|'event'}, or undefined when none stands here.
    function readArgument() {
      var word = take(/^(this|event|true|false|null)\b/);
      if (word == 'this' || word == 'event') return {word: word};
      if (word) return {value: word == 'true' ? true : word == 'false' ? false : null};
      var number = take(/^-?\d+(\.\d+)?/);
      if (number) return {value: Number(number)};
      skip();
      var quote = text[at];
      if (quote != "'" && quote != '"') return undefined;
      var value = '';
      for (at++; at < text.length && text[at] != quote; at++) {
        var c = text[at];
        if (c != '\\') { value += c; continue; }
        c = text[++at];
        if (c == 'n') value += '\n';
        else if (c == 'r') value += '\r';
        else if (c == 't') value += '\t';
        else if (c == 'u') { value += String.fromCharCode(parseInt(text.substr(at + 1, 4), 16)); at += 4; }
        else value += c;
      }
      if (at >= text.length) return undefined;
      at++;
      return {value: value};
    }
  }

  function ownFunction(name) {
    var fn = window[name];
    if (typeof fn != 'function') return null;
    // The browser's own functions (eval, open, fetch ...) are no page's handlers.
    if (/\{\s*\[native code\]\s*\}\s*$/.test(Function.prototype.toString.call(fn))) return null;
    return fn;
  }

  // Runs the calls of the element's attribute; false when one answered false.
  function run(element, text, event) {
    var calls = readText(text);
    for (var i = 0; i < calls.length; i++) {
      var fn = ownFunction(calls[i].name);
      if (!fn) {
        console.error('No page function ' + calls[i].name + ' for ' + text);
        return true;
      }
      var args = calls[i].args.map(function(a) {
        return a.word == 'this' ? element : a.word == 'event' ? event : a.value;
      });
      if (fn.apply(element, args) === false) return false;
    }
    return true;
  }

  function handle(event) {
    var attribute = kinds[event.type];
    var target = event.target;
    if (!target || target.nodeType != 1) return;
    // A click belongs to the nearest element that handles clicks (a button's image); the other
    // events to the control itself.
    var element = event.type == 'click' || event.type == 'dblclick' ? target.closest('[' + attribute + ']') : target;
    if (event.type == 'click') {
      var button = target.closest('input[type=submit], button[type=submit], button:not([type])');
      if (button && button.form) {
        document.pressed = button.value;
        var question = button.getAttribute('data-confirm');
        if (question !== null && !window.confirm(question)) {
          event.preventDefault();
          return;
        }
      }
    }
    if (!element || !element.hasAttribute(attribute)) return;
    if (!run(element, element.getAttribute(attribute), event)) event.preventDefault();
  }

  for (var type in kinds) document.addEventListener(type, handle, true);
})();
