// Small pop-up panels next to a control (the date picker's calendar and the pages' own panels):
// LShowPopup places a panel under an element, LHidePopup removes it, and a click elsewhere or the
// Escape key closes the open one. OpenPopupWindow opens a page of this site in a small window.
var gOpenPopup = null;

// The place {top, left} of an element in the page.
function getOffset(el) {
  var top = 0, left = 0;
  while (el && typeof el.offsetLeft == 'number' && typeof el.offsetTop == 'number') {
    left += el.offsetLeft;
    top += el.offsetTop;
    el = el.offsetParent;
  }
  return {top: top, left: left};
}

function LHidePopup() {
  if (gOpenPopup && gOpenPopup.parentNode) gOpenPopup.parentNode.removeChild(gOpenPopup);
  gOpenPopup = null;
}

function LShowPopup(panel, anchor) {
  LHidePopup();
  var place = getOffset(anchor);
  panel.className = (panel.className ? panel.className + ' ' : '') + 'popuppanel';
  panel.style.position = 'absolute';
  panel.style.zIndex = 1000;
  panel.style.top = (place.top + anchor.offsetHeight + 2) + 'px';
  panel.style.left = Math.max(0, Math.min(place.left, document.documentElement.clientWidth - 230)) + 'px';
  document.body.appendChild(panel);
  gOpenPopup = panel;
  return panel;
}

function OpenPopupWindow(address, name, width, height) {
  if (/^[a-z][a-z0-9+.-]*:/i.test(address) || address.indexOf('//') == 0) return null;
  return window.open(address, name || '_blank', 'width=' + (width || 600) + ',height=' + (height || 500) +
                     ',resizable=yes,scrollbars=yes');
}

document.addEventListener('mousedown', function(event) {
  if (gOpenPopup && !gOpenPopup.contains(event.target) && !(event.target.closest && event.target.closest('[data-popup-owner]')))
    LHidePopup();
}, false);
document.addEventListener('keydown', function(event) {
  if (event.key == 'Escape') LHidePopup();
}, false);
