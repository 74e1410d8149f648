// Key values from desktop key events, characters on the current layout, and shortcut texts.
#include "platform/backend/backend.h"
#include "platform/views/key_values.h"

#include <gtest/gtest.h>

#include "foundation/text/unicode.h"
#include "platform/backend/keyboard_tables.h"
#include "tests/support/headless_fixture.h"

namespace {

using KeyValuesTest = HeadlessTest;

constexpr uint32_t kShift = kKeyModShift, kCtrl = kKeyModCtrl, kAlt = kKeyModAlt,
                   kSuper = kKeyModSuper, kCaps = kKeyModCapsLock;

TEST_F(KeyValuesTest, EventsBecomeKeyValues) {
  struct Case {
    const char* name;
    uint32_t keysym, baseKeysym, modifiers;
    uint32_t value;
    bool capsLock;
  };
  const Case cases[] = {
      {"Ctrl+G", 'g', 'g', kCtrl, 0x10047, false},
      {"Ctrl+G with Caps Lock", 'G', 'g', kCtrl | kCaps, 0x10047, true},
      {"Shift alone", 0xffe1, 0xffe1, kShift, 0x20000, false},
      {"Ctrl key alone", 0xffe3, 0xffe3, kCtrl, 0x10000, false},
      {"F5", 0xffc2, 0xffc2, 0, 0x60000000, false},
      {"Return", 0xff0d, 0xff0d, 0, 0x24000000, false},
      {"Alt+Return", 0xff0d, 0xff0d, kAlt, 0x24080000, false},
      {"Ctrl+Backspace", 0xff08, 0xff08, kCtrl, 0x33010000, false},
      {"Escape", 0xff1b, 0xff1b, 0, 0x35000000, false},
      {"Ctrl+Shift+P", 'P', 'p', kCtrl | kShift, 0x30050, false},
      {"Super+Alt+X", 'x', 'x', kSuper | kAlt, 0x180058, false},
      {"Shift+Tab is Tab", 0xfe20, 0xff09, kShift, 0x30020000, false},
      {"keypad 7", 0xffb7, 0xffb7, 0, '7', false},
      // A symbol the table does not know and that types nothing: its low byte as a key number.
      {"unknown symbol", 0x1008ff99, 0x1008ff99, 0, 0x99000000, false},
  };
  for (const Case& c : cases) {
    LKeyEventData e;
    e.keysym = c.keysym;
    e.baseKeysym = c.baseKeysym;
    e.modifiers = c.modifiers;
    LKey k = LKeyFromEvent(e);
    EXPECT_EQ(k.value, c.value) << c.name;
    EXPECT_EQ(k.capsLock != 0, c.capsLock) << c.name;
    EXPECT_EQ(k.shifted, 0) << c.name;
  }
}

TEST_F(KeyValuesTest, ShortcutTexts) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  const Case cases[] = {
      {0x30041, "Ctrl+Shift+A"},
      {0x30050, "Ctrl+Shift+P"},
      {0x33010000, "Ctrl+Backspace"},
      {0x24080000, "Alt+Return"},
      {0x60000000, "F5"},
      {0x10020, "Ctrl+Space"},
      // The shifted character itself is shown, without Shift.
      {0x3002F, "Ctrl+?"},
      {0x130000, "Super+Ctrl+Shift"},
      {0xC8000000, "Unknown"},
      {0, ""},
  };
  for (const Case& c : cases) {
    LStringShortTemplate<char> text;
    LKeyShortcutText(LKey(c.value), text);
    EXPECT_STREQ(text.c_str(), c.text) << std::hex << c.value;
  }
}

TEST_F(KeyValuesTest, CharactersFollowTheCurrentLayout) {
  EXPECT_EQ(LTranslateKeyCode(6, 0), u'z');
  EXPECT_EQ(LTranslateKeyCode(6, kLClassicShift), u'Z');
  EXPECT_EQ(LTranslateKeyCode(0, kLClassicCapsLock), u'A');
  EXPECT_EQ(LKeyCharacter(LKey(0x10047)), u'g');
  EXPECT_EQ(LKeyCharacter(LKey(0x47, true)), u'G');
  LStringShortTemplate<char> text;
  LKeyCharacterText(LKey(0x10047), text);
  EXPECT_STREQ(text.c_str(), "g");

  // After the input source changes, the next translation uses the new layout.
  Backend()->SetKeyboardLayout(&LGermanKeyboardLayout());
  EXPECT_EQ(LTranslateKeyCode(6, 0), u'y');
  EXPECT_EQ(LFindKeyCodeForCharacter(u'z', LGetKeyboardLayoutData()), 16);
  EXPECT_EQ(LTranslateKeyCode(41, 0), u'\u00f6');
  LKeyCharacterText(LKey(0x100D6), text);  // Ctrl+Ö
  EXPECT_STREQ(text.c_str(), "\xc3\xb6");
  LKeyShortcutText(LKey(0x100D6), text);
  EXPECT_STREQ(text.c_str(), "Ctrl+\xc3\x96");

  // Without a layout: no translation, characters stand for themselves, named keys keep names.
  Backend()->SetKeyboardLayout(nullptr);
  EXPECT_EQ(LGetKeyboardLayoutData(), nullptr);
  EXPECT_EQ(LTranslateKeyCode(6, 0), 0);
  EXPECT_EQ(LKeyCharacter(LKey(0x10047)), u'g');
  LKeyShortcutText(LKey(0x24000000), text);
  EXPECT_STREQ(text.c_str(), "Return");
}

TEST_F(KeyValuesTest, ANewBackendAtTheSameGenerationLoadsItsOwnLayout) {
  // The layout table read from the first backend goes with it; the second must not see it.
  auto* first = new LHeadlessBackend;
  first->SetKeyboardLayout(&LGermanKeyboardLayout());
  LInstallBackend(first);
  EXPECT_EQ(LTranslateKeyCode(6, 0), u'y');
  uint64_t generation = first->KeyboardLayoutGeneration();
  LInstallBackend(nullptr);
  delete first;
  auto* second = new LHeadlessBackend;  // US layout
  while (second->KeyboardLayoutGeneration() < generation)
    second->SetKeyboardLayout(second->KeyboardLayout());
  ASSERT_EQ(second->KeyboardLayoutGeneration(), generation);
  LInstallBackend(second);
  EXPECT_EQ(LTranslateKeyCode(6, 0), u'z');
  LInstallBackend(nullptr);
  delete second;
  LInstallBackend(Backend());
}

TEST_F(KeyValuesTest, TheShiftedFlagMarksCapitalsAndShiftOnlyCharacters) {
  EXPECT_EQ(LKey('A').shifted, 1);
  EXPECT_EQ(LKey(0xC4).shifted, 1);   // Ä
  EXPECT_EQ(LKey(0xD7).shifted, 0);   // the multiplication sign is no capital
  EXPECT_EQ(LKey('!').shifted, 1);    // typed only with Shift on the US layout
  EXPECT_EQ(LKey('1').shifted, 0);
  EXPECT_EQ(LKey(0x10041).shifted, 0);  // with modifiers the flag stays clear
}

TEST_F(KeyValuesTest, AnyKeyValueGivesValidTextOnEveryLayout) {
  // Values from tables and saved shortcuts can hold anything: every one gives a text, never a
  // crash, and the text is valid UTF-8 (a Latin-1 character is encoded, not appended as a byte).
  uint32_t v = 0x9E3779B9;
  for (const LKeyboardLayoutTable* layout : {&LUsKeyboardLayout(), &LGermanKeyboardLayout(),
                                             static_cast<const LKeyboardLayoutTable*>(nullptr)}) {
    Backend()->SetKeyboardLayout(layout);
    for (int i = 0; i < 20000; ++i) {
      v = v * 1664525u + 1013904223u;
      LKey key(v, (v & 1) != 0);
      LStringShortTemplate<char> text, ch;
      LKeyShortcutText(key, text);
      LKeyCharacterText(key, ch);
      ASSERT_TRUE(LIsValidUtf8(text.c_str(), text.Length())) << std::hex << v;
      ASSERT_TRUE(LIsValidUtf8(ch.c_str(), ch.Length())) << std::hex << v;
    }
  }
  EXPECT_EQ(LTranslateKeyCode(-1, 0), 0);
  EXPECT_EQ(LTranslateKeyCode(500, 0), 0);
}

}  // namespace
