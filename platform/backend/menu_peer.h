#pragma once
// The menu, menu item and floating tip peers.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/window_peer.h"

// A menu is a list of item peers; an item shows a title, an enabled and a checked state, a
// shortcut (shown only: the model handles the keys itself) and may open a submenu. The model
// owns every peer; an item peer is in at most one menu at a time.
class LMenuPeer;

class LMenuItemPeerClient {
 public:
  // The user chose the item (a click, or Return on the highlighted item).
  virtual void PeerMenuItemChosen() = 0;

 protected:
  ~LMenuItemPeerClient() = default;
};

class LMenuItemPeer {
 public:
  virtual ~LMenuItemPeer() = default;
  // mnemonic: where the mnemonic letter starts in the title, in bytes (-1: none); the screen
  // underlines it and Alt with the letter chooses the item.
  virtual void SetTitle(const char* utf8, int mnemonic) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetChecked(bool checked) = 0;
  // A desktop key symbol and LKeyModifier bits; keysym 0 shows none.
  virtual void SetShortcut(uint32_t keysym, uint32_t modifiers) = 0;
  virtual void SetToolTip(const char* utf8) {}
  // Null removes the submenu. The menu peer stays the caller's.
  virtual void SetSubmenu(LMenuPeer* submenu) = 0;
};

class LMenuPeer {
 public:
  virtual ~LMenuPeer() = default;
  virtual void Insert(LMenuItemPeer* item, int index) = 0;
  virtual void Remove(LMenuItemPeer* item) = 0;
};

// A floating tip: a text next to a point of the screen, in a balloon with an arrow or a plain
// rectangle. The model computes the size, the place and the lines; the peer only draws them.
struct LTipPeerContent {
  const char* utf8 = "";  // the lines, separated by '\n'
  bool balloon = true;
  int arrowSide = 0;       // 0 none, 1 top, 2 top-right, 3 top-left, 4 bottom, 5 bottom-right,
                           // 6 bottom-left, 7 left, 8 right
  double arrowSize = 7, textMargin = 5, cornerRadius = 3;
  LPointRect textRect;     // where the text goes, in the tip's own points
};

class LTipPeer {
 public:
  virtual ~LTipPeer() = default;
  virtual void SetContent(const LTipPeerContent& content) = 0;
  // The tip's frame in screen points.
  virtual void SetFrame(const LPointRect& frame) = 0;
  // Shows the tip above every window without taking the focus from parent.
  virtual void Show(LWindowPeer* parent) = 0;
  virtual void Hide() = 0;
};
