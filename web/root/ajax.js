// Asynchronous requests of the pages: SimpleAjaxCall posts URL-encoded parameters to a page,
// GetParams and GetArg collect form values, LRunFormReply carries out the answer of a form, and
// LFormSubmitFailed says on the form why a submission got no answer, offering a logon in place
// when the session ended.
function SimpleAjaxCall(url, parameters, onSuccess, onError, onTimeout, timeoutMs) {
  var req = new XMLHttpRequest();
  var finished = false;
  var timer = null;
  req.open('POST', url, true);
  req.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
  req.onreadystatechange = function() {
    if (req.readyState != 4 || finished) return;
    finished = true;
    if (timer) clearTimeout(timer);
    if (req.status == 200) { if (onSuccess) onSuccess(req.responseText); }
    else if (onError) onError(req.status, req);
  };
  if (timeoutMs) {
    timer = setTimeout(function() {
      if (finished) return;
      finished = true;
      req.abort();
      if (onTimeout) onTimeout();
    }, timeoutMs);
  }
  req.send(parameters);
}

function GetArg(element) {
  if (!element || !element.name || element.disabled) return '';
  var type = (element.type || '').toLowerCase();
  if ((type == 'checkbox' || type == 'radio') && !element.checked) return '';
  if (type == 'submit' || type == 'button' || type == 'file') return '';
  if (element.value === undefined || element.value === null) return '';
  return encodeURIComponent(element.name) + '=' + encodeURIComponent(element.value);
}

function GetParams(formId) {
  var form = document.getElementById(formId);
  var text = '';
  if (!form) return text;
  for (var i = 0; i < form.elements.length; i++) {
    var arg = GetArg(form.elements[i]);
    if (arg) text += arg + '&';
  }
  return text;
}

// ---- The answer of a form submission ----

// What the server answers a submission: one step a line, each a JSON array of the step's name and
// its values (texts), carried out in turn. A step of no known name is logged and left out.
var LFormReplySteps = {
  // The form may be sent again (it was refused).
  enable: function() { if (typeof DisableSubmits == 'function') DisableSubmits(false); },
  go: function(address) { window.location = address; },
  fielderror: function(id, message) { LShowFieldError(id, message); },
  formerror: function(message, href, linkText) { LShowFormError(message, href, linkText); },
  ask: function(question, title, text, yes, no) { LAskDocumentQuestion(question, title, text, yes, no); },
  handover: function(date, reference, memo, amount, account, payment) {
    doAddRecordToParent(date, reference, memo, amount, account, payment);
  },
  // A follow-up that changes data of its own: posted as a form of the fields after the action,
  // name and value in turn.
  post: function(action) {
    var form = document.createElement('form');
    form.method = 'post';
    form.action = action;
    for (var i = 1; i + 1 < arguments.length; i += 2) {
      var input = document.createElement('input');
      input.type = 'hidden';
      input.name = arguments[i];
      input.value = arguments[i + 1];
      form.appendChild(input);
    }
    document.body.appendChild(form);
    form.submit();
  }
};

function LRunFormReply(text) {
  var lines = (text || '').split('\n');
  for (var i = 0; i < lines.length; i++) {
    var line = lines[i].trim();
    if (!line) continue;
    var step;
    try { step = JSON.parse(line); } catch (e) { step = null; }
    var run = Array.isArray(step) && LFormReplySteps.hasOwnProperty(step[0]) ? LFormReplySteps[step[0]] : null;
    if (!run) { console.error('Unknown step in the form\'s answer: ' + line); continue; }
    run.apply(null, step.slice(1));
  }
}

// The refusal of one field: the message stands right after it, tied to it for screen readers and
// read out; the previous message goes, and so does the form's.
function LShowFieldError(id, message) {
  var et = document.getElementById('errorTag');
  if (et) et.textContent = '';
  var it = document.getElementById('invalidTag');
  if (it) {
    var was = document.querySelector('[aria-invalid]');
    if (was) { was.removeAttribute('aria-invalid'); was.removeAttribute('aria-describedby'); }
    it.parentNode.removeChild(it);
  }
  var div = document.createElement('div');
  div.id = 'invalidTag';
  div.className = 'fielderror';
  div.setAttribute('role', 'alert');
  LAppendLines(div, message);
  var ctl = document.getElementById(id);
  if (ctl) {
    var cell = ctl;
    while (cell.parentNode && cell.tagName != 'TD') cell = cell.parentNode;
    if (cell.tagName == 'TD') cell.appendChild(div); else ctl.parentNode.insertBefore(div, ctl.nextSibling);
    ctl.setAttribute('aria-invalid', 'true');
    ctl.setAttribute('aria-describedby', 'invalidTag');
    ctl.focus();
  } else {
    var form = document.getElementById('dialogform');
    if (form) form.insertBefore(div, form.firstChild);
  }
}

// The refusal of the whole form above it, with a link when one is named.
function LShowFormError(message, href, linkText) {
  var it = document.getElementById('invalidTag');
  if (it) { var r = it.parentNode.parentNode; r.parentNode.removeChild(r); }
  var et = document.getElementById('errorTag');
  if (!et) {
    et = document.createElement('div');
    et.id = 'errorTag';
    et.className = 'formerror';
    et.setAttribute('role', 'alert');
    var dc = document.getElementById('dialogcontainer');
    dc.parentNode.insertBefore(et, dc);
  }
  et.textContent = '';
  var inner = document.createElement('div');
  et.appendChild(inner);
  et.scrollIntoView({block: 'nearest'});
  LAppendLines(inner, message);
  if (href) {
    inner.appendChild(document.createTextNode(' '));
    var link = document.createElement('a');
    link.href = href;
    link.textContent = linkText;
    inner.appendChild(link);
  }
}

// The lines of text into parent, a line break between two.
function LAppendLines(parent, text) {
  var parts = String(text).split('\n');
  for (var i = 0; i < parts.length; i++) {
    if (i) parent.appendChild(document.createElement('br'));
    parent.appendChild(document.createTextNode(parts[i]));
  }
}

// ---- A submission that got no answer ----

// The message box above the form (made when missing), emptied.
function LFormMessageBox(id) {
  var box = document.getElementById(id);
  if (!box) {
    box = document.createElement('div');
    box.id = id;
    box.className = 'formerror';
    box.setAttribute('role', 'alert');
    var form = document.getElementById('dialogform');
    var at = document.getElementById('dialogcontainer') || form;
    if (at && at.parentNode) at.parentNode.insertBefore(box, at); else document.body.insertBefore(box, document.body.firstChild);
  }
  box.textContent = '';
  box.hidden = false;
  return box;
}

function LAppendText(parent, tag, text) {
  var e = document.createElement(tag);
  e.textContent = text;
  parent.appendChild(e);
  return e;
}

// Called with the status (0 when nothing answered) and the request of a failed form submission.
function LFormSubmitFailed(status, req) {
  if (req && req.getResponseHeader('X-Session-Ended')) { LOfferLogonInPlace(); return; }
  var box = LFormMessageBox('errorTag');
  box.textContent = status ?
      'The server refused the form (' + status + '); nothing was saved. Reload the page to go on.' :
      'The server did not answer; the form may not have been saved. Check your connection, then look at the list before you try again.';
  box.scrollIntoView({block: 'nearest'});
}

// The token that every form of the page carries, replaced by the new session's.
function LSetFormTokens(token) {
  var fields = document.getElementsByName('csrftoken');
  for (var i = 0; i < fields.length; i++) fields[i].value = token;
}

// The session ended while the form was open: the form stays as it is, and a logon form above it
// logs on again in place. Then the page's own form is opened again in the new session (its
// working draft and token) behind the scenes, and its fields are left as the user typed them.
function LOfferLogonInPlace() {
  LFormSessionEnded = true;
  var box = LFormMessageBox('sessionEnded');
  box.className = 'formerror';
  LAppendText(box, 'p', 'Your session has ended, so this form was not saved. What you typed is still here: log on again, ' +
                        'then press the button again.');
  var fields = document.createElement('div');
  fields.className = 'inlinelogon';
  box.appendChild(fields);
  var email = document.createElement('input');
  email.type = 'email';
  email.id = 'relogonemail';
  email.autocomplete = 'username';
  var password = document.createElement('input');
  password.type = 'password';
  password.id = 'relogonpassword';
  password.autocomplete = 'current-password';
  var labelEmail = LAppendText(fields, 'label', 'Email:');
  labelEmail.htmlFor = email.id;
  fields.appendChild(email);
  var labelPassword = LAppendText(fields, 'label', 'Password:');
  labelPassword.htmlFor = password.id;
  fields.appendChild(password);
  var button = document.createElement('button');
  button.type = 'button';
  button.id = 'relogon';
  button.textContent = 'Log On';
  fields.appendChild(button);
  var other = LAppendText(box, 'p', '');
  var tab = LAppendText(other, 'a', 'Or log on in a new tab');
  tab.href = 'logon';
  tab.target = '_blank';
  tab.rel = 'noopener';
  var said = LAppendText(box, 'p', '');
  said.id = 'relogonstatus';
  var logOn = function() { LLogOnInPlace(email.value, password.value, said, box); };
  button.addEventListener('click', logOn);
  password.addEventListener('keydown', function(e) { if (e.key == 'Enter') { e.preventDefault(); logOn(); } });
  box.scrollIntoView({block: 'nearest'});
  email.focus();
}

// Set while the session that opened the form has ended: the next submission first opens the form
// again in the session the browser has by then (logged on in place or in another tab).
var LFormSessionEnded = false;

// Opens the page's form again in the browser's present session, behind the scenes, and gives this
// form the new session's token and working draft, its fields left as the user typed them. Only
// the user who opened the form may save it: a session of another user is refused. A promise that
// fails with the text to show; notLoggedOn is the text when the browser has no session.
function LRenewForm(notLoggedOn) {
  return fetch(window.location.href, {credentials: 'same-origin'}).then(function(r) {
    if (/\/(logon|chooseprofile)$/.test(new URL(r.url).pathname)) throw new Error(notLoggedOn);
    return r.text();
  }).then(function(page) {
    var opened = new DOMParser().parseFromString(page, 'text/html');
    var token = opened.querySelector('#dialogform input[name=csrftoken]');
    var id = opened.querySelector('#dialogform input[name=id]');
    var here = document.querySelector('#dialogform input[name=id]');
    if (!token) throw new Error('The form could not be opened again: log on in a new tab, then reload this page.');
    var user = document.querySelector('.topbar .user'), now = opened.querySelector('.topbar .user');
    if (user && (!now || now.textContent != user.textContent))
      throw new Error('Another user is logged on in this browser now, so this form was not saved. ' + user.textContent +
                      ' can log on again, then press the button again.');
    LSetFormTokens(token.value);
    if (id && here) here.value = id.value;
    LFormSessionEnded = false;
  });
}

// Runs send, the form's submission; after the session ended, only once the form was opened again
// in the present session (LRenewForm). When it cannot be, the form stays unsent and says why.
function LSendForm(send) {
  if (!LFormSessionEnded) { send(); return; }
  LRenewForm('').then(send, function(e) {
    if (typeof DisableSubmits == 'function') DisableSubmits(false);
    if (!e || !e.message) { LOfferLogonInPlace(); return; }
    var box = LFormMessageBox('sessionEnded');
    LAppendText(box, 'p', e.message);
    box.scrollIntoView({block: 'nearest'});
  });
}

function LLogOnInPlace(email, password, said, box) {
  said.textContent = 'Logging on...';
  var failed = function(text) { said.textContent = text; };
  fetch('logon', {credentials: 'same-origin'}).then(function(r) { return r.text(); }).then(function(page) {
    var token = (page.match(/name=csrftoken value='([^']*)'/) || [])[1] || '';
    var body = '101=' + encodeURIComponent(email) + '&102=' + encodeURIComponent(password) +
               '&submit=' + encodeURIComponent('  Login  ') + '&csrftoken=' + encodeURIComponent(token);
    return fetch('logon', {method: 'POST', credentials: 'same-origin', body: body,
                           headers: {'Content-Type': 'application/x-www-form-urlencoded'}});
  }).then(function(r) {
    if (r.status == 429) throw new Error('Too many logon attempts: wait a minute, then try again.');
    return LRenewForm('Logon failed. Please check the email address and the password.');
  }).then(function() {
    box.textContent = '';
    LAppendText(box, 'p', 'You are logged on again. Press the button again to save the form.');
    box.className = 'formnotice';
  }).catch(function(e) { failed(e && e.message ? e.message : 'Logon failed.'); });
}
