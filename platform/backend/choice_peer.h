#pragma once
// The pull-down list and combo box peer.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/view_peer.h"

// A pull-down list (a button that opens a fixed list of choices) or a combo box (a text input
// with a list of suggestions). Entries are shown in order; separators show as lines and cannot
// be chosen. Positions count every entry, separators included.
class LChoicePeerClient {
 public:
  // The user chose the entry at position from the open list.
  virtual void PeerChoiceChosen(int position) = 0;
  // Combo boxes: the user changed the text; utf8 is the whole new text.
  virtual void PeerChoiceTextEdited(const char* utf8) = 0;
  // The list opened (true) or closed.
  virtual void PeerChoicePopup(bool open) = 0;

 protected:
  ~LChoicePeerClient() = default;
};

class LChoicePeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LChoicePeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetEntries(const char* const* titles, const bool* separators, int count) = 0;
  // After SetEntries, for the same entries: the font each title is shown in (family name; null
  // or "" for the theme's) and the image shown before it (null: none; the surfaces stay the
  // caller's until the next SetEntries).
  virtual void SetEntryStyles(const char* const* fonts, cairo_surface_t* const* images, int count) {}
  // Shows the entry at position as chosen (-1: none); a pull-down shows its title on the button.
  virtual void SetChosen(int position, const char* title) = 0;
  // Combo boxes: the text of the input.
  virtual void SetChoiceText(const char* utf8) = 0;
  virtual void SetChoiceEnabled(bool enabled) = 0;
};
