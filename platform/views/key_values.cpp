// The key-symbol table, the layout cache, then key values from events, translation and the
// shortcut texts.
#include "platform/views/key_values.h"

#include <cwctype>

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"

namespace {

// One key symbol and its key number. Several symbols may share a number: 0xff09 and 0xfe20 both
// give 48.
struct KeysymRow {
  uint32_t keysym;
  int key;
};

// Desktop key symbols of keys without a character, and the key numbers they stand for.
constexpr KeysymRow kKeysyms[] = {
    {0xff0d, 36},      {0xff09, 48},      {0xfe20, 48},      {0xff08, 51},  {0xff1b, 53},
    {0xffe5, 57},      {0xffce, 64},      {0xff7f, 71},      {0xff0b, 71},  {0x1008ff13, 72},
    {0x1008ff11, 73},  {0x1008ff12, 74},  {0xff8d, 76},      {0xffcf, 79},  {0xffd0, 80},
    {0xffd1, 90},      {0xffc2, 96},      {0xffc3, 97},      {0xffc4, 98},  {0xffc0, 99},
    {0xffc5, 100},     {0xffc6, 101},     {0xffc8, 103},     {0xffca, 105}, {0xffcd, 106},
    {0xffcb, 107},     {0xffc7, 109},     {0xff67, 110},     {0xffc9, 111}, {0xffcc, 113},
    {0xff6a, 114},     {0xff63, 114},     {0xff50, 115},     {0xff55, 116}, {0xffff, 117},
    {0xffc1, 118},     {0xff57, 119},     {0xffbf, 120},     {0xff56, 121}, {0xffbe, 122},
    {0xff51, 123},     {0xff53, 124},     {0xff54, 125},     {0xff52, 126},
    // The modifier keys themselves.
    {0xffe3, 55},      {0xffe4, 55},      {0xffe1, 56},      {0xffe2, 60},  {0xffe9, 58},
    {0xffea, 61},      {0xffe7, 58},      {0xffe8, 61},      {0xfe03, 61},  {0xffeb, 59},
    {0xffec, 62},
};

// A key number and its name in shortcut texts. KeepsKeyNumberForm reads the same list, so naming
// another key here also changes how LKeyFromEvent stores it.
struct KeyName {
  int key;
  const char* name;
};

constexpr KeyName kKeyNames[] = {
    {36, "Return"},    {48, "Tab"},       {49, "Space"},      {51, "Backspace"}, {53, "Esc"},
    {57, "Caps Lock"}, {64, "F17"},       {71, "Num Lock"},   {72, "Volume Up"},
    {73, "Volume Down"}, {74, "Mute"},    {76, "Enter"},      {79, "F18"},       {80, "F19"},
    {90, "F20"},       {96, "F5"},        {97, "F6"},         {98, "F7"},        {99, "F3"},
    {100, "F8"},       {101, "F9"},       {103, "F11"},       {105, "F13"},      {106, "F16"},
    {107, "F14"},      {109, "F10"},      {110, "Menu"},      {111, "F12"},      {113, "F15"},
    {114, "Insert"},   {115, "Home"},     {116, "Page Up"},   {117, "Delete"},   {118, "F4"},
    {119, "End"},      {120, "F2"},       {121, "Page Down"}, {122, "F1"},       {123, "Left"},
    {124, "Right"},    {125, "Down"},     {126, "Up"},
};

// The key numbers that always keep their key-number form (every named key but Space and Caps
// Lock).
bool KeepsKeyNumberForm(int key) {
  // These two have names but no key-number form. Space is stored as the character 0x20, and Caps
  // Lock falls into the 55 to 63 range that LKeyFromEvent reduces to the modifier bits.
  if (key == 49 || key == 57) return false;
  for (const KeyName& n : kKeyNames)
    if (n.key == key) return true;
  return false;
}

const char* NameOfKey(int key) {
  for (const KeyName& n : kKeyNames)
    if (n.key == key) return n.name;
  return "Unknown";
}

// The table is borrowed from the backend. LGetKeyboardLayoutData is the one writer of these four
// variables and changes them together.
const LKeyboardLayoutTable* g_layout = nullptr;
uint64_t g_layoutGeneration = 0;
uint64_t g_layoutBackend = 0;  // the InstanceId of the backend the table came from
// Remembers that the backend had no table, so it is not asked again until its generation or the
// backend itself changes.
bool g_layoutFailed = false;

// Latin-1 letters change case under every locale; other characters follow the current locale.
uint16_t Upper(uint16_t c) {
  // 0xE9 becomes 0xC9. 0xF7 is the division sign, which sits among the letters but has no case,
  // and 0xFF goes to the locale because its capital lies outside Latin-1.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<uint16_t>(c - 0x20);
  return static_cast<uint16_t>(std::towupper(static_cast<wint_t>(c)));
}
uint16_t Lower(uint16_t c) {
  // The mirror of Upper: 0xC9 becomes 0xE9, and 0xD7, the multiplication sign, is left out.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<uint16_t>(c + 0x20);
  return static_cast<uint16_t>(std::towlower(static_cast<wint_t>(c)));
}

// -1 when no key of the layout types the character.
int FindKey(uint16_t ch, const LKeyboardLayoutTable* layout) {
  // A character of 0 means none here, so it must not match an empty place in a table.
  if (!layout || ch == 0) return -1;
  // The plain table is searched to its end before the shifted one, so a key that types the
  // character without Shift wins over one that needs it.
  for (const uint16_t* table : {layout->plain, layout->shifted, layout->withCommand})
    for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k)
      if (table[k] == ch) return k;
  return -1;
}

// Space is left out along with the control characters, 0x7f and 0x80 to 0x9f. LKeyShortcutText
// deals with Space before it asks.
bool IsPrintable(uint16_t c) { return c > 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0); }

void AppendUtf8(LStringShortTemplate<char>& out, uint16_t c) {
  // Half of a surrogate pair is no character of its own.
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  char32_t in[2] = {c, 0};
  // One 16-bit unit takes at most three bytes of UTF-8, so the terminator fits as well.
  char buf[8];
  LUtf32ToUtf8(buf, in, sizeof buf);
  out.Append(buf);
}

}  // namespace

int LKeyNumberForKeysym(uint32_t keysym) {
  for (const KeysymRow& r : kKeysyms)
    if (r.keysym == keysym) return r.key;
  return -1;
}

uint16_t LCharacterForKeysym(uint32_t keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
    return static_cast<uint16_t>(keysym);
  // Symbols of the form 0x01xxxxxx carry a Unicode code point: 0x010020ac gives 0x20ac. A code
  // point above 0xffff does not fit one unit and ends as 0.
  if ((keysym & 0xff000000) == 0x01000000 && (keysym & 0xffffff) <= 0xffff)
    return static_cast<uint16_t>(keysym & 0xffff);
  // Keypad digits type the same characters as the main ones: 0xffb7 gives '7'. The keypad signs
  // follow.
  if (keysym >= 0xffb0 && keysym <= 0xffb9) return static_cast<uint16_t>('0' + (keysym - 0xffb0));
  if (keysym == 0xffaa) return '*';
  if (keysym == 0xffab) return '+';
  if (keysym == 0xffad) return '-';
  if (keysym == 0xffae) return '.';
  if (keysym == 0xffaf) return '/';
  return 0;
}

const LKeyboardLayoutTable* LGetKeyboardLayoutData() {
  LBackend* backend = LGetBackend();
  if (!backend) return nullptr;
  uint64_t generation = backend->KeyboardLayoutGeneration();
  // The table belongs to the backend: another backend (even at the same generation) loads again.
  if (generation != g_layoutGeneration || backend->InstanceId() != g_layoutBackend) {
    // The input source changed: load again.
    g_layoutGeneration = generation;
    g_layoutBackend = backend->InstanceId();
    g_layout = backend->KeyboardLayout();
    g_layoutFailed = g_layout == nullptr;
  }
  return g_layoutFailed ? nullptr : g_layout;
}

LKey::LKey(uint32_t keyValue, bool caps) : value(keyValue), capsLock(caps ? 1 : 0), shifted(0) {
  // A value with modifiers or a key number keeps shifted at 0 and does not consult the layout.
  if ((keyValue & kLKeyModifierMask) != 0 || (keyValue >> 24) != 0) return;
  uint16_t ch = static_cast<uint16_t>(keyValue & 0xffff);
  // Capitals are marked without the layout, so this also works when there is no table. 215 is the
  // multiplication sign, not a letter.
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 192 && ch <= 222 && ch != 215)) {
    shifted = 1;
    return;
  }
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  if (!layout || ch == 0) return;
  bool plain = false, withShift = false;
  for (int k = 0; k < LKeyboardLayoutTable::kKeys; ++k) {
    if (layout->plain[k] == ch) plain = true;
    if (layout->shifted[k] == ch) withShift = true;
  }
  // A character that some key also types plainly does not count as shifted.
  if (withShift && !plain) shifted = 1;
}

// Tries three forms in turn: a key number for named keys, bare modifier bits for a modifier key
// pressed alone, and otherwise the character in upper case. Ctrl with the key for 'a' gives
// 0x10000 | 0x41 = 0x10041 when the layout's command table does not change the letter.
LKey LKeyFromEvent(const LKeyEventData& event) {
  uint32_t mods = 0;
  if (event.modifiers & kKeyModShift) mods |= kLKeyShift;
  if (event.modifiers & kKeyModSuper) mods |= kLKeyControl;
  if (event.modifiers & kKeyModAlt) mods |= kLKeyOption;
  if (event.modifiers & kKeyModCtrl) mods |= kLKeyCommand;
  LKey key(0, (event.modifiers & kKeyModCapsLock) != 0);
  key.shifted = 0;
  int number = LKeyNumberForKeysym(event.keysym);
  if (number < 0) number = LKeyNumberForKeysym(event.baseKeysym);
  if (number >= 0 && KeepsKeyNumberForm(number)) {
    key.value = mods | (static_cast<uint32_t>(number) << 24);
    return key;
  }
  if (number >= 55 && number <= 63) {
    key.value = mods;
    return key;
  }
  // The base symbol is preferred when the event has one; Shift is already recorded in the modifier
  // bits.
  uint16_t ch = LCharacterForKeysym(event.baseKeysym ? event.baseKeysym : event.keysym);
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  // With Ctrl held, the character becomes the one its key has in the layout's command table. A key
  // without an entry there keeps its character.
  if (layout && ch && (mods & kLKeyCommand)) {
    int k = FindKey(ch, layout);
    if (k >= 0 && layout->withCommand[k]) ch = layout->withCommand[k];
  }
  if (ch) {
    key.value = mods | Upper(ch);
  } else {
    // A key with neither number nor character still gets a value of its own from the low byte of
    // its symbol: 0xff61 gives 0x61 in bits 24 to 31.
    key.value = mods | ((event.keysym & 0xff) << 24);
  }
  return key;
}

uint16_t LTranslateKeyCode(int keyCode, uint32_t classicModifiers) {
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  if (!layout || keyCode < 0 || keyCode >= LKeyboardLayoutTable::kKeys) return 0;
  uint16_t c;
  // Shift outranks command when both bits are set. The Option and Control bits have no effect on
  // the result.
  if (classicModifiers & kLClassicShift)
    c = layout->shifted[keyCode];
  else if (classicModifiers & kLClassicCommand)
    c = layout->withCommand[keyCode];
  else
    c = layout->plain[keyCode];
  // Caps Lock works only without Shift; with Shift the character of the shifted table stands as it
  // is.
  if ((classicModifiers & kLClassicCapsLock) && !(classicModifiers & kLClassicShift)) c = Upper(c);
  return c;
}

int LFindKeyCodeForCharacter(uint16_t character, const LKeyboardLayoutTable* layout) {
  int k = FindKey(character, layout);
  // 0 is also the number of the first key in the table, so code here that must tell a miss from a
  // hit calls FindKey, which answers -1.
  return k < 0 ? 0 : k;
}

uint16_t LKeyCharacter(const LKey& key) {
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  uint32_t vk = key.value >> 24;
  uint16_t ch = static_cast<uint16_t>(key.value & 0xffff);
  if (vk == 0 && key.value != 0x41 && (!layout || FindKey(ch, layout) < 0)) {
    return (key.capsLock || key.shifted) ? ch : Lower(ch);
  }
  if (!layout) return (key.capsLock || key.shifted) ? ch : Lower(ch);
  // Going back from the character to its key lets the layout pick the case. Ctrl+P is stored as
  // 0x10050; its key is found under 'P', and without Shift or Caps Lock the plain table answers
  // 'p'.
  int code = vk ? static_cast<int>(vk) : FindKey(ch, layout);
  uint32_t mods = 0;
  if (key.capsLock) mods |= kLClassicCapsLock;
  if (key.shifted || (key.value & kLKeyShift)) mods |= kLClassicShift;
  return LTranslateKeyCode(code, mods);
}

bool LKeyNeedsNoShiftSymbol(const LKey& key) {
  uint16_t ch = static_cast<uint16_t>(key.value & 0xffff);
  if ((key.value >> 24) != 0 || !IsPrintable(ch)) return false;
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  // Without a layout FindKey answers -1, so the null table is not read below.
  int k = FindKey(ch, layout);
  if (k < 0) return false;
  // True when the key's two characters differ by more than case. A key typing 1 and ! answers
  // true, while p and P are the same in upper case and answer false.
  return Upper(layout->plain[k]) != Upper(layout->shifted[k]);
}

void LKeyShortcutText(const LKey& key, LStringShortTemplate<char>& out) {
  out = "";
  uint32_t v = key.value;
  if (v == 0) return;
  auto modifiers = [&](bool withShift) {
    if (v & kLKeyControl) out.Append("Super+");
    if (v & kLKeyCommand) out.Append("Ctrl+");
    if (v & kLKeyOption) out.Append("Alt+");
    if (withShift && (v & kLKeyShift)) out.Append("Shift+");
  };
  if ((v & 0xff) == 0x20) {
    modifiers(true);
    out.Append("Space");
    return;
  }
  // Shift is left out where the typed symbol already shows it. With 1 and ! on one key,
  // Ctrl+Shift+1 reads "Ctrl+!", while Ctrl+Shift+P keeps its "Shift+".
  modifiers(!LKeyNeedsNoShiftSymbol(key));
  if ((v & ~kLKeyModifierMask) == 0) {
    // Only modifiers: the text ends with them.
    size_t len = out.Length();
    if (len > 0 && out.c_str()[len - 1] == '+') out.Truncate(len - 1);
    return;
  }
  uint32_t vk = v >> 24;
  uint16_t ch = static_cast<uint16_t>(v & 0xffff);
  if (vk == 0 && IsPrintable(ch)) {
    // The character Shift would give is shown when the layout knows it, otherwise the stored one.
    uint16_t typed = LKeyCharacter(key);
    AppendUtf8(out, Upper(typed ? typed : ch));
    return;
  }
  const LKeyboardLayoutTable* layout = LGetKeyboardLayoutData();
  int number = vk ? static_cast<int>(vk) : FindKey(ch, layout);
  out.Append(number >= 0 ? NameOfKey(number) : "Unknown");
}

void LKeyCharacterText(const LKey& key, LStringShortTemplate<char>& out) {
  out = "";
  uint16_t ch = LKeyCharacter(key);
  if (ch) AppendUtf8(out, Lower(ch));
}
