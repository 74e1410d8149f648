#pragma once
// Widening a text block of a page header row (left, middle, right) into empty neighbours: the
// header layout calls these for a block whose wanted width exceeds its column width.

// kinds: the three blocks' kinds (0 empty); wants: their wanted widths; index 0..2; columnWidth
// the width of one column. Each returns true when it applied.
// Right: only the left or middle block, and only when the block to its right is empty; grows the
// width by min(room, need), the room being one column, two for the left block when the right block
// is empty too, or the middle column shared in proportion to the two needs with a right block that
// wants more than its column.
bool WidenTextBlockRight(const int* kinds, const int* wants, int index, int columnWidth, int* width);
// Left: the mirror image, for the middle or right block; moves x left by what it grows.
bool WidenTextBlockLeft(const int* kinds, const int* wants, int index, int columnWidth, int* x, int* width);
