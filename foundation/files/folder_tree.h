#pragma once
// Whole-tree operations over folders: copying (plainly, or with status and cancel through a wait
// handler), deleting a tree, deleting a folder's files, and setting the modes of a tree.
//
// Every operation skips "." and "..", goes on past an entry it fails on, and reports at most the
// final result its comment names. Symbolic links are never followed: a link is copied as a link
// and removed as a link, so nothing outside the tree is read, changed or deleted. An entry whose
// path would not fit in 259 bytes is left alone (a cut path would name another file). The
// operations take no locks: callers copy or delete business folders only when nothing else works
// on them. Any thread may call them; a wait handler is called on the caller's thread.

class LWaitHandler;

// When source is a folder and destination is a folder or can be created with its parents, copies
// every entry: sub-folders are created (mode 0700) and copied recursively, everything else is
// copied with LCopyFile.
void LCopyFolder(const char* source, const char* destination);

// Copies the folder source into the existing folder destination as LCopyFolder does, showing the
// file name of the folder being copied on status line 1 of waitHandler and asking its Idle before
// each entry. Copied files have their immutable and append-only flags cleared. Returns 0 when done,
// 1 when the wait handler asked to cancel (the copy then stops at once).
int LCopyFolderWithProgress(LWaitHandler* waitHandler, const char* source, const char* destination);

// Copies a business folder with all its sub-folders as LCopyFolderWithProgress does, creating the
// destination (and its parents) first when it is missing. 0 when done, 1 when cancelled, 2 when
// the source is not a folder or the destination cannot be made.
int LCopyBusinessFolder(LWaitHandler* waitHandler, const char* source, const char* destination);

// Deletes the folder at path and everything below it: sub-folders recursively, every other entry
// after clearing its immutable and append-only flags. Returns whether the final rmdir of path
// succeeded; an empty path, or a path that is a symbolic link, does nothing and gives false.
bool LDeleteFolderTree(const char* path);

// LDeleteFolderTree without clearing file flags.
bool LDeleteFolderTreePlain(const char* path);

// Unlinks every entry of the folder that is not a folder, leaves sub-folders alone, then tries to
// remove the folder; returns whether that succeeded (so false whenever a sub-folder remains).
bool LDeleteFolderFiles(const char* path);

// Gives the owner full use of path and, when it is a folder, of everything below it: folders
// become 0700 and files 0600 (0700 when the owner could execute them). Access for the group and
// others is removed: both processes of the system run as the same user and need no more.
void LOpenFolderPermissions(const char* path);
