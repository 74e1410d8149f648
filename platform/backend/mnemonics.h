#pragma once
// The rule by which a control's mnemonic letter is chosen, shared by the view model's dialogs and
// the screen's own message boxes: an ASCII letter or digit no other control of the window holds,
// the first letter of a word before any other. Letters compare without case.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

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

// Gives a letter to each text of texts that holds none (at[i] < 0) where the letters can go round:
// a text that may change (movable) gives its letter up when it can take another, free or given
// up in turn by a further one, so that no text goes without while every one could hold a letter
// of its own. A text takes a free letter first, by LFreeMnemonic's rule; one that cannot be
// helped stays without. at holds each text's offset, -1 for none; reserved, letters none takes.
inline void LShareOutMnemonics(const std::vector<std::string_view>& texts, std::vector<int>& at,
                               const std::vector<bool>& movable, std::string_view reserved = {}) {
  auto letterOf = [&](size_t i) { return at[i] >= 0 ? LFoldedMnemonic(texts[i][static_cast<size_t>(at[i])]) : '\0'; };
  auto holderOf = [&](char letter) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (letterOf(i) == letter) return static_cast<int>(i);
    return -1;
  };
  // The offsets of a text's letters, first letters of words first.
  auto offsetsOf = [&](size_t i) {
    std::vector<int> offsets;
    for (int pass = 0; pass < 2; ++pass)
      for (size_t k = 0; k < texts[i].size(); ++k) {
        const bool wordStart = k == 0 || !LIsMnemonicCharacter(texts[i][k - 1]);
        if (LIsMnemonicCharacter(texts[i][k]) && (pass == 0) == wordStart) offsets.push_back(static_cast<int>(k));
      }
    return offsets;
  };
  std::string seen;
  // Finds text i a letter other than the ones seen on this round, freeing one where needed.
  auto take = [&](auto& self, size_t i) -> bool {
    const std::vector<int> offsets = offsetsOf(i);
    for (int k : offsets) {
      const char letter = LFoldedMnemonic(texts[i][static_cast<size_t>(k)]);
      if (reserved.find(letter) == std::string_view::npos && seen.find(letter) == std::string::npos && holderOf(letter) < 0) {
        at[i] = k;
        return true;
      }
    }
    for (int k : offsets) {
      const char letter = LFoldedMnemonic(texts[i][static_cast<size_t>(k)]);
      if (reserved.find(letter) != std::string_view::npos || seen.find(letter) != std::string::npos) continue;
      seen += letter;
      const int holder = holderOf(letter);
      if (holder >= 0 && static_cast<size_t>(holder) != i && movable[static_cast<size_t>(holder)] &&
          self(self, static_cast<size_t>(holder))) {
        at[i] = k;
        return true;
      }
    }
    return false;
  };
  for (size_t i = 0; i < texts.size(); ++i)
    if (at[i] < 0) {
      seen = letterOf(i) ? std::string(1, letterOf(i)) : std::string();
      (void)take(take, i);
    }
}
