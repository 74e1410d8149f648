#pragma once
// The rule by which a control's mnemonic letter is chosen, shared by the view model's dialogs and
// the screen's own message boxes: an ASCII letter or digit no other control of the window holds,
// the first letter of a word before any other. Letters compare without case.

#include <cctype>
#include <string_view>

inline bool LIsMnemonicCharacter(char c) {
  return !(static_cast<unsigned char>(c) & 0x80) && isalnum(static_cast<unsigned char>(c));
}
inline char LFoldedMnemonic(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

// Where in text a mnemonic can go whose folded letter used does not hold: the first free first
// letter of a word, else the first free letter or digit; -1 when none is left.
inline int LFreeMnemonic(std::string_view text, std::string_view used) {
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < text.size(); ++i) {
      const bool wordStart = i == 0 || !LIsMnemonicCharacter(text[i - 1]);
      if ((pass == 0 && !wordStart) || !LIsMnemonicCharacter(text[i])) continue;
      if (used.find(LFoldedMnemonic(text[i])) == std::string_view::npos) return static_cast<int>(i);
    }
  return -1;
}
