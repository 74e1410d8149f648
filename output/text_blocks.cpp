// Widening a header text block into empty neighbours.

#include "output/text_blocks.h"

#include <algorithm>

namespace {

// The room on offer to the block at index beside the empty neighbour; far is the index of the
// block beyond that neighbour (2 for the left block, 0 for the right block).
int Room(const int* kinds, const int* wants, int index, int columnWidth, int far, bool outer) {
  if (!outer) return columnWidth;
  if (kinds[far] == 0) return 2 * columnWidth;
  if (wants[far] > columnWidth) {
    float need = static_cast<float>(wants[index] - columnWidth);
    float share = need / (need - static_cast<float>(columnWidth) + static_cast<float>(wants[far]));
    return static_cast<int>(share * static_cast<float>(columnWidth));
  }
  return columnWidth;
}

}  // namespace

bool WidenTextBlockRight(const int* kinds, const int* wants, int index, int columnWidth, int* width) {
  if (index != 0 && index != 1) return false;
  if (kinds[index + 1] != 0) return false;
  int need = wants[index] - columnWidth;
  *width += std::min(Room(kinds, wants, index, columnWidth, 2, index == 0), need);
  return true;
}

bool WidenTextBlockLeft(const int* kinds, const int* wants, int index, int columnWidth, int* x, int* width) {
  if (index != 1 && index != 2) return false;
  if (kinds[index - 1] != 0) return false;
  int need = wants[index] - columnWidth;
  int grant = std::min(Room(kinds, wants, index, columnWidth, 0, index == 2), need);
  *x -= grant;
  *width += grant;
  return true;
}
