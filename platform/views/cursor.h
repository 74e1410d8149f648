#pragma once
// Cursors from the program's resources: LSetResourceCursor shows the cursor of a resource id,
// made once from its picture (the cur file preferred) and kept by the backend for the rest of
// the process, so setting the wait cursor again and again never touches the disk.
//
// Main thread only.

// The wait cursor, resource 345, with the hot spot its cursor file gives.
inline constexpr int kLWaitCursorId = 345;

// Shows the cursor of resource id. A negative x or y takes the hot spot from the id's cur file,
// or, when that cannot be read, the picture's centre less one pixel; otherwise (x, y) is used,
// kept inside the picture. A cursor already made is shown at once. An id without a picture
// leaves the current cursor. A hidden cursor is shown again first.
void LSetResourceCursor(int id, int x, int y);
void LSetWaitCursor();
void LSetArrowCursor();
// The id of the cursor this layer set last (kLArrowCursorId at first).
int LCurrentCursorId();

// The window layer's cursor-hidden flag: hides the cursor until a resource cursor is set or
// LUnhideCursor is called.
void LHideCursor();
void LUnhideCursor();
bool LIsCursorHidden();
