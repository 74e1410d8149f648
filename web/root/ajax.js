// Asynchronous requests of the pages: SimpleAjaxCall posts URL-encoded parameters to a page,
// GetParams and GetArg collect form values, HandleAjaxJSReturn runs a script reply.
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
    else if (onError) onError(req.status);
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

function HandleAjaxJSReturn(text) {
  if (text) (new Function(text))();
}
