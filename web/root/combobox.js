// Editable drop-down lists: createEditableSelect(input) turns a text input that carries a
// "data-choices" attribute (choices separated by ";") into a field with an arrow that opens
// its list of choices. The input is wrapped in a span whose first child is the input, second the
// arrow and third the list (id 'selectBoxOptions' and the digits of the input's id). Choosing
// writes the choice into the input and fires its change event. geActiveOptionDiv is the open list,
// editableSelect_activeArrow its arrow.
var geActiveOptionDiv = null;
var editableSelect_activeArrow = null;
var arrowImageOver = null;

function LCloseEditableSelect() {
  if (geActiveOptionDiv) geActiveOptionDiv.style.display = 'none';
  geActiveOptionDiv = null;
  editableSelect_activeArrow = null;
}

function LShowEditableSelect(list, arrow) {
  if (geActiveOptionDiv && geActiveOptionDiv !== list) LCloseEditableSelect();
  list.style.display = 'block';
  geActiveOptionDiv = list;
  editableSelect_activeArrow = arrow;
}

function createEditableSelect(input) {
  if (!input || input.getAttribute('data-editable') == '1') return;
  input.setAttribute('data-editable', '1');
  var wrap = document.createElement('span');
  wrap.className = 'selectBoxWrap';
  input.parentNode.insertBefore(wrap, input);
  wrap.appendChild(input);
  var arrow = document.createElement('span');
  arrow.className = 'selectBoxArrow';
  arrow.textContent = '\u25BE';
  arrow.setAttribute('aria-hidden', 'true');
  wrap.appendChild(arrow);
  var list = document.createElement('div');
  list.className = 'selectBoxOptionContainer';
  list.id = 'selectBoxOptions' + String(input.id).replace(/\D/g, '');
  list.setAttribute('role', 'listbox');
  list.style.display = 'none';
  wrap.appendChild(list);
  var choices = (input.getAttribute('data-choices') || '').split(';');
  for (var i = 0; i < choices.length; i++) {
    if (choices[i] === '') continue;
    var option = document.createElement('div');
    option.className = 'selectBoxAnOption';
    option.setAttribute('role', 'option');
    option.textContent = choices[i];
    option.onmousedown = function(event) {
      event.preventDefault();
      input.value = this.textContent;
      LCloseEditableSelect();
      input.dispatchEvent(new Event('change', {bubbles: true}));
      input.focus();
    };
    list.appendChild(option);
  }
  arrow.onmousedown = function(event) {
    event.preventDefault();
    if (geActiveOptionDiv === list) { LCloseEditableSelect(); return; }
    for (var k = 0; k < list.childNodes.length; k++) list.childNodes[k].style.display = '';
    LShowEditableSelect(list, arrow);
    input.focus();
  };
  arrow.onmouseover = function() { arrowImageOver = arrow; };
  arrow.onmouseout = function() { arrowImageOver = null; };
  input.addEventListener('keydown', function(event) { if (event.key == 'Escape') LCloseEditableSelect(); }, false);
}

document.addEventListener('mousedown', function(event) {
  if (geActiveOptionDiv && !geActiveOptionDiv.parentNode.contains(event.target)) LCloseEditableSelect();
}, false);
