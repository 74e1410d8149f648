#pragma once
// Files of a business that are no records, in the record store's steps: a text file rewritten
// whole as part of a store step (see LRecordStoreStep in record_file.h), the closing of a file
// that a rename replaced, and syncing many files together.
//
// Thread safety: as record_file.h; a step belongs to its thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Keeps a rewrite of the whole text file at path, a file of a folder beside the table folders of a
// business that is no record (a ledger day file), in the open store step of this thread: edit is
// given the file's text as the step sees it (what is on disk, with the rewrites and appends the
// step keeps for it) and sets next, or declines. The file is held under its exclusive lock from
// then to the commit, which writes it through a temporary file, journalled as a replacement with
// the step's other changes (the place of its first change in the step); appends the step keeps for
// it later join its text. kNoStep when no step is open or the file lies outside a business (the
// caller rewrites it itself), kMissing when there is no file, kFailed when it could not be locked
// or read, or edit declined: nothing is kept then. A read of the file on this thread that takes
// its lock waits for the commit, so read it before.
enum class LKeptRewrite { kKept, kNoStep, kMissing, kFailed };
[[nodiscard]] LKeptRewrite LKeepRewriteInStoreStep(
    const char* path, const std::function<bool(std::string_view text, std::string& next)>& edit);

// Releases the lock of the descriptor of a file that a rename replaced, at once, and closes it on a
// thread of its own: the last close of a replaced file frees its blocks, which on some file
// systems costs about as much as writing it did.
void LCloseReplacedFile(int fd);

// Runs syncOne(0) ... syncOne(count - 1), from a few threads at once when there are many: the file
// system then makes many files durable in one go instead of one after another, which is what a
// busy disk makes slow. False when any call returned false.
bool LSyncTogether(size_t count, const std::function<bool(size_t)>& syncOne);
