// The tool bar of a tool window: item tables, the saved item names, and items by command ID.
#include "ui/window/tool_bar.h"

#include "foundation/settings/settings_store.h"
#include "foundation/text/string.h"
#include "platform/views/key_values.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {
// CreateWithHelp appends these after the window's own rows. The flexible space takes up the free
// width, so Help stands at the far end; its empty name keeps it out of the saved item names.
const LToolBarItemRow kHelpRows[] = {
    {kLToolBarFlexibleSpace, 0, 0, "", "", ""},
    {0, kLToolBarHelpCommand, 333, "Help", "Help", "Display the manual"},
};
const LShortcutRow kHelpShortcut[] = {{0x3002F, 0, 0, kLToolBarHelpCommand}};
// Counts bytes and covers the tip together with its appended shortcut. A tip that got no shortcut
// is not cut to it.
constexpr size_t kMaxToolTipBytes = 259;
}  // namespace

LToolBar::LToolBar() = default;

LToolBar::~LToolBar() {
  if (m_delegate) m_delegate->DestroyToolbar();
  delete m_delegate;
}

void LToolBar::SetIdentifier(const char* windowName, const char* identifier) {
  m_windowName = windowName ? windowName : "";
  m_identifier = identifier ? identifier : "";
}

// The old platform tool bar goes before the list is cleared, because AddItems handed it a pointer
// to m_items. The new one is built with the identifier, so SetIdentifier has to come before a
// creation.
void LToolBar::Start(LWindow* owner) {
  m_owner = owner;
  delete m_delegate;
  m_items.clear();
  m_delegate = new LCocoaToolbarImpl(owner, m_identifier.c_str());
}

void LToolBar::Create(LWindow* owner, const ToolBarItem* rows, int count, const LShortcutRow* shortcuts,
                      int shortcutCount) {
  if (count <= 0 || !rows) return;
  Start(owner);
  AddItems(rows, count, shortcuts, shortcutCount);
  ApplyItems();
}

void LToolBar::CreateWithHelp(LWindow* owner, const ToolBarItem* rows, int count,
                              const LShortcutRow* shortcuts, int shortcutCount) {
  if (count <= 0 || !rows) return;
  Start(owner);
  AddItems(rows, count, shortcuts, shortcutCount);
  // Added before ApplyItems, so that Help is part of the names that are compared and saved.
  AddItems(kHelpRows, 2, kHelpShortcut, 1);
  ApplyItems();
}

// Appends, so it can be called several times for one tool bar. Null texts become empty strings,
// and the caller's tables need not outlive the call for the texts.
void LToolBar::AddItems(const ToolBarItem* rows, int count, const LShortcutRow* shortcuts, int shortcutCount) {
  if (!rows) return;
  m_items.reserve(m_items.size() + count);
  for (int i = 0; i < count; ++i) {
    LToolBarItemCopy copy;
    copy.row = rows[i];
    copy.name = rows[i].name ? rows[i].name : "";
    copy.label = rows[i].label ? rows[i].label : "";
    copy.toolTip = rows[i].toolTip ? rows[i].toolTip : "";
    copy.row.toolTipOwned = false;
    // The first shortcut of the command decides, even if its text turns out empty. A tip "Print"
    // whose shortcut reads Ctrl+P becomes "Print (Ctrl+P)"; an item without a tip gets none.
    if (shortcuts && !copy.toolTip.empty()) {
      for (int k = 0; k < shortcutCount; ++k) {
        if (shortcuts[k].command != rows[i].commandId) continue;
        LStringShortTemplate<char> text;
        LKeyShortcutText(LKey(shortcuts[k].key), text);
        if (*text.c_str()) {
          copy.toolTip += " (";
          copy.toolTip += text.c_str();
          copy.toolTip += ")";
          if (copy.toolTip.size() > kMaxToolTipBytes) copy.toolTip.resize(kMaxToolTipBytes);
          copy.row.toolTipOwned = true;
        }
        break;
      }
    }
    m_items.push_back(std::move(copy));
  }
  // The texts of the copies are theirs; the rows point at them.
  for (LToolBarItemCopy& c : m_items) {
    // Every item is pointed anew, not just the added ones: growing the vector moves the strings,
    // and a short string keeps its characters inside the object, so earlier pointers would dangle.
    c.row.name = c.name.c_str();
    c.row.label = c.label.c_str();
    c.row.toolTip = c.toolTip.c_str();
  }
  if (m_delegate) m_delegate->SetItems(&m_items);
}

std::string LToolBar::GetItemNames() const {
  std::string names;
  for (const LToolBarItemCopy& c : m_items) {
    if (c.row.kind == kLToolBarUnnamed || c.name.empty()) continue;
    if (!names.empty()) names += ' ';
    names += c.name;
  }
  return names;
}

void LToolBar::ApplyItems() {
  if (!m_delegate) return;
  std::string names = GetItemNames();
  LStringLongTemplate<char> saved;
  LGetSettingLongForUser(LSettingsUser::kCurrent, "ToolBar", m_windowName.c_str(), "", &saved);
  // With "Open Print" saved and "Open Print Help" built now, the platform tool bar is reset before
  // the items are made. A window with nothing saved reads back "" and so takes the same path.
  if (names != saved.c_str()) {
    m_delegate->ResetItems();
    // A store that cannot be written only costs the comparison next time.
    (void)LSetSettingForUser(LSettingsUser::kCurrent, "ToolBar", m_windowName.c_str(), names.c_str());
  }
  m_delegate->CreateItems();
}

void LToolBar::HideItem(int command, bool hide) {
  if (m_delegate) m_delegate->ShowItem(command, !hide);
}

void LToolBar::EnableCommand(int command, bool enable) {
  if (command == 0) return;
  if (m_buttonBar) {
    if (m_buttonBarWindow) LEnableControl(m_buttonBarWindow, command, enable);
    return;
  }
  if (m_delegate) m_delegate->EnableItem(command, enable);
}

bool LToolBar::IsCommandEnabled(int command) const {
  if (command == 0) return false;
  if (m_buttonBar && m_buttonBarWindow) {
    LCocoaView* v = LFindControl(m_buttonBarWindow->m_view, command);
    // A view that does not answer the enabled question counts as enabled; a missing control counts
    // as disabled.
    return v && (!v->AnswersEnabled() || v->IsEnabled());
  }
  return m_delegate && m_delegate->IsItemEnabled(command);
}

void LToolBar::SetDropDownCommand(int command, int dropDownCommand) {
  if (m_delegate) m_delegate->SetDropDownCommand(command, dropDownCommand);
}
