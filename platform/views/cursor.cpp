/*
 * Sets the mouse pointer through the backend, keeping the id set last and the hidden flag in
 * globals. A resource cursor the backend already holds is set straight away; otherwise its picture
 * is loaded, its hot spot settled and the result handed to the backend to make. Without a backend
 * the hidden flag and the arrow id are still recorded, but a resource cursor changes nothing.
 */
#include "platform/views/cursor.h"

#include <algorithm>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "graphics/image.h"
#include "graphics/image_decode.h"
#include "graphics/resources.h"
#include "platform/backend/backend.h"
#include "platform/backend/window_peer.h"

namespace {

bool g_cursorHidden = false;
int g_currentCursor = kLArrowCursorId;

}  // namespace

void LHideCursor() {
  g_cursorHidden = true;
  if (LBackend* backend = LGetBackend()) backend->SetCursorHidden(true);
}

void LUnhideCursor() {
  g_cursorHidden = false;
  if (LBackend* backend = LGetBackend()) backend->SetCursorHidden(false);
}

bool LIsCursorHidden() { return g_cursorHidden; }

int LCurrentCursorId() { return g_currentCursor; }

void LSetArrowCursor() {
  g_currentCursor = kLArrowCursorId;
  if (LBackend* backend = LGetBackend()) backend->SetCursor(kLArrowCursorId);
}

void LSetWaitCursor() { LSetResourceCursor(kLWaitCursorId, -1, -1); }

void LSetResourceCursor(int id, int x, int y) {
  LBackend* backend = LGetBackend();
  if (!backend || id == kLArrowCursorId) return;
  if (backend->HasCursor(id)) {
    g_currentCursor = id;
    backend->SetCursor(id);
    return;
  }
  LShortString name;
  LFormatShortText(name, "%d", id);
  bool derive = false;
  // One negative coordinate drops both, so a caller's value is never paired with one from the
  // file.
  if (x < 0 || y < 0) {
    LShortString path;
    int fileX = 0, fileY = 0;
    if (LMakeResourcePath(path, name.c_str(), "cur") && LReadCursorHotSpot(path.c_str(), &fileX, &fileY)) {
      x = fileX;
      y = fileY;
    } else {
      derive = true;
    }
  }
  if (g_cursorHidden) LUnhideCursor();
  LGuiCocoaImage image;
  if (!image.LoadResource(name.c_str())) return;
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  // 32 by 32 gives (15, 15); 1 by 1 gives (0, 0) instead of -1.
  if (derive) {
    x = std::max(0, w / 2 - 1);
    y = std::max(0, h / 2 - 1);
  }
  // A hot spot outside the picture (a cursor file that lies, or a caller's guess) is kept on
  // its nearest edge, since a screen cannot point with a pixel the cursor does not have.
  std::vector<uint32_t> words = image.GetPremultipliedWords();
  if (words.empty()) return;
  LCursorImage picture;
  picture.width = w;
  picture.height = h;
  picture.pixels = words.data();
  picture.hotX = std::clamp(x, 0, w - 1);
  picture.hotY = std::clamp(y, 0, h - 1);
  // The id is recorded after the cursor is made, so a failure leaves LCurrentCursorId unchanged.
  if (backend->MakeCursor(id, picture)) {
    g_currentCursor = id;
    backend->SetCursor(id);
  }
}
