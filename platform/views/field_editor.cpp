/*
 * Gives a text input a companion object that turns focus, click, Tab and paste events into
 * commands or focus changes, and holds a digits-only check for replacement text. EditorOf makes
 * the companion on demand and ties it to the input as associated data, while the companion points
 * back without a reference of its own. Commands go to the window the input reports at that moment.
 * Tab handling gathers the inputs that can take the focus from the window's content view and steps
 * through them in a ring.
 */
#include "platform/views/field_editor.h"

#include <cmath>
#include <vector>

#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// Commands are told apart by the addresses of these variables, not by their values, so both can
// hold 0 but must stay separate objects.
const char kLClickKey = 0;
const char kLPasteKey = 0;

LCocoaTextInputFieldEditor::LCocoaTextInputFieldEditor(LCocoaTextInputImpl* parentView, LViewWindow* window)
    : m_parent(parentView), m_window(window) {}

LCocoaTextInputFieldEditor* LCocoaTextInputFieldEditor::EditorOf(LCocoaTextInputImpl* input) {
  if (!input) return nullptr;
  if (LCocoaObject* found = LAssociatedData::GetDataDirect(input, &kLFieldEditorKey))
    return static_cast<LCocoaTextInputFieldEditor*>(found);
  auto* editor = new LCocoaTextInputFieldEditor(input, input->OwnerWindow());
  // The association has to exist before the Release below. Otherwise the creation reference would
  // be the last one, and the pointer returned here would dangle.
  LAssociatedData::SetDataDirect(editor, input, &kLFieldEditorKey);
  editor->Release();  // the input keeps it
  return editor;
}

void LCocoaTextInputFieldEditor::BecomeFirstResponder() {
  // The window object is looked up again: the one given at creation may have been destroyed.
  m_window = m_parent->OwnerWindow();
  if (m_window) m_parent->SendCommandWithKey(&kLFocusKey, m_window);
}

void LCocoaTextInputFieldEditor::ResignFirstResponder() { SetSelection(0, 0); }

void LCocoaTextInputFieldEditor::MouseDown() {
  // The focus is moved here first when another view has it, so the click command goes out after
  // the focus change has been asked for.
  LCocoaWindow* w = m_parent->Window();
  if (w && w->FirstResponder() != m_parent) w->MakeFirstResponder(m_parent);
  if (LViewWindow* window = m_parent->OwnerWindow()) m_parent->SendCommandWithKey(&kLClickKey, window);
}

void LCocoaTextInputFieldEditor::InsertTab() { MoveFocus(1); }
void LCocoaTextInputFieldEditor::InsertBacktab() { MoveFocus(-1); }

namespace {
// Walks the subviews in their order and descends only into radio groups and up-down controls, so
// inputs nested in other kinds of container are not collected. Hidden, disabled and read-only
// inputs are passed over, which keeps Tab from landing on them.
void CollectInputs(LCocoaView* view, std::vector<LCocoaView*>* out) {
  for (LCocoaView* v : view->Subviews()) {
    if (v->IsHiddenOrHasHiddenAncestor()) continue;
    LCocoaControl* c = v->AsControl();
    if (c && v->IsTextEditor() && c->IsEnabled() && static_cast<LCocoaTextInputImpl*>(c)->IsEditable())
      out->push_back(v);
    else if (v->IsRadioGroup() || v->IsUpDown())
      CollectInputs(v, out);
  }
}
}  // namespace

void LCocoaTextInputFieldEditor::MoveFocus(int direction) {
  LCocoaWindow* w = m_parent->Window();
  if (!w || w->FirstResponder() != m_parent) return;
  // The inputs of the window's view that holds this input.
  LCocoaView* container = m_parent->Superview();
  while (container && !container->IsWindowContentView()) container = container->Superview();
  if (!container) return;
  std::vector<LCocoaView*> inputs;
  CollectInputs(container, &inputs);
  size_t n = inputs.size(), at = n;
  for (size_t i = 0; i < n; ++i)
    if (inputs[i] == m_parent) at = i;
  // The index stays n when this input was itself left out of the list, and with fewer than two
  // inputs there is nowhere to go. The edit then goes on undisturbed.
  if (at == n || n < 2) return;
  // Adding n keeps the sum from going below zero before the cast to size_t. With n = 3, at = 0 and
  // direction -1 the index is (0 + 3 + 2) % 3 = 2, the last input.
  LCocoaView* next = inputs[(at + n + static_cast<size_t>(direction + static_cast<int>(n))) % n];
  m_parent->EndEditing();
  w->MakeFirstResponder(next);
}

bool LCocoaTextInputFieldEditor::ReadSelectionFromPasteboard(const char* utf8) {
  if (m_pasteDisabled) {
    if (LViewWindow* window = m_parent->OwnerWindow()) m_parent->SendCommandWithKey(&kLPasteKey, window);
    return false;
  }
  return m_parent->Paste(utf8);
}

void LCocoaTextInputFieldEditor::HandleEndEditing() {
  LCocoaWindow* w = m_parent->Window();
  LCocoaView* content = w ? w->ContentView() : nullptr;
  if (LViewWindow* top = content ? LWindowOfContentView(content) : nullptr) top->Redraw();
}

LPointRect LCocoaTextInputFieldEditor::PromptRect(const LPointRect& bounds, double fontSize, double ratio) {
  if (ratio == 0) ratio = 17.0 / 13.0;
  // With font size 13 and ratio 0 the line is floor(17 + 0.5) = 17, so in bounds 22 high the
  // prompt moves down by 2.5.
  double line = std::floor(ratio * fontSize + 0.5);
  return {bounds.x + 7, bounds.y + (bounds.height - line) / 2, bounds.width, bounds.height};
}

bool LCocoaTextViewDelegate::ShouldChangeText(size_t, size_t, const char* replacement) const {
  if (!m_digitsOnly) return true;
  // A null replacement counts as empty. The bytes of a multi-byte UTF-8 character lie outside '0'
  // to '9' whether char is signed or not, so such text is refused.
  for (const char* p = replacement ? replacement : ""; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}
