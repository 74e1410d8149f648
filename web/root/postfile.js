// Upload forms. startUpload() sends the form with its files as one asynchronous post (the form's
// token in the X-CSRF-Token header), polls "uploadProgress" with the page's uBrowserID while the
// body goes out and moves the progress bars; the reply is carried out like the reply of any form
// submission. cancelUpload() stops a running upload.
var gUpload = null;

function LUploadBars(call) {
  if (typeof ProgressBar == 'undefined') return;
  for (var id in ProgressBar) call(ProgressBar[id]);
}

function LUploadMessage(text) {
  var tag = document.getElementById('uploadMessage');
  if (!tag) {
    var form = document.getElementById('dialogform');
    tag = document.createElement('div');
    tag.id = 'uploadMessage';
    tag.style.color = '#a00000';
    tag.style.fontWeight = 'bold';
    tag.setAttribute('role', 'alert');
    form.parentNode.insertBefore(tag, form);
  }
  tag.textContent = text;
}

function LPollUploadProgress(upload) {
  if (gUpload !== upload) return;
  var req = new XMLHttpRequest();
  req.open('GET', 'uploadProgress?uBrowserID=' + encodeURIComponent(uBrowserID) + '&t=' + (new Date).getTime(), true);
  req.onreadystatechange = function() {
    if (req.readyState != 4) return;
    if (req.status == 200 && req.responseXML && gUpload === upload) {
      var read = req.responseXML.getElementsByTagName('bytesRead')[0];
      var total = req.responseXML.getElementsByTagName('totalBytes')[0];
      var r = read ? parseFloat(read.textContent) : 0, t = total ? parseFloat(total.textContent) : 0;
      upload.polls++;
      if (t > 0) LUploadBars(function(bar) { bar.UpdateBar(r * 100 / t); });
    }
    if (gUpload === upload) upload.timer = setTimeout(function() { LPollUploadProgress(upload); }, 250);
  };
  req.send(null);
}

function startUpload() {
  var form = document.getElementById('dialogform');
  if (!form || gUpload) return false;
  var size = 0;
  for (var i = 0; i < form.elements.length; i++) {
    var element = form.elements[i];
    if (element.type == 'file' && element.files)
      for (var f = 0; f < element.files.length; f++) size += element.files[f].size;
  }
  if (typeof uMaxUploadBytes != 'undefined' && size > uMaxUploadBytes) {
    LUploadMessage('The file is too large to upload.');
    return false;
  }
  var data = new FormData(form);
  data.append('submit', document.pressed || '');
  var req = new XMLHttpRequest();
  var upload = {request: req, timer: null, polls: 0};
  gUpload = upload;
  req.open('POST', form.getAttribute('action'), true);
  if (form.elements['csrftoken']) req.setRequestHeader('X-CSRF-Token', form.elements['csrftoken'].value);
  req.onreadystatechange = function() {
    if (req.readyState != 4 || gUpload !== upload) return;
    gUpload = null;
    if (upload.timer) clearTimeout(upload.timer);
    window.lastUploadPolls = upload.polls;
    if (req.status == 200) {
      LUploadBars(function(bar) { bar.UpdateBar(100); });
      LRunFormReply(req.responseText);
      return;
    }
    DisableSubmits(false);
    LUploadBars(function(bar) { bar.ShowBar(false); });
    LUploadMessage(req.status == 413 ? 'The file is too large to upload.' : 'The upload did not arrive completely.');
  };
  DisableSubmits(true);
  LUploadBars(function(bar) { bar.ShowBar(true); bar.UpdateBar(0); });
  req.send(data);
  LPollUploadProgress(upload);
  return false;
}

function cancelUpload() {
  var upload = gUpload;
  if (!upload) return;
  gUpload = null;
  if (upload.timer) clearTimeout(upload.timer);
  upload.request.abort();
  DisableSubmits(false);
  LUploadBars(function(bar) { bar.ShowBar(false); });
}
