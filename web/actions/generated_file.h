#pragma once
// Downloads made by a writer that produces a file: the file is written into a private folder
// (0700, made with mkdtemp in the user's caches folder), read back whole, removed with its folder,
// and sent with LSendDownload as an attachment. Nothing is sent when the writer fails or the file
// cannot be read: the caller answers with its error instead, so a failed drawing never reaches the
// browser as an empty or half file.
//
// Thread safety: any connection thread; every call has a folder of its own.

#include <functional>
#include <string>

class LWebRequest;

// The bytes that write(path) left in a file at path. False, bytes empty, when the private folder
// could not be made, write answered false or the file could not be read.
[[nodiscard]] bool LMakeGeneratedFile(const std::function<bool(const char* path)>& write, std::string& bytes);

// LMakeGeneratedFile, then the attachment named name of contentType. False when nothing was sent.
[[nodiscard]] bool LSendGeneratedFile(LWebRequest& request, const char* contentType, const char* name,
                                      const std::function<bool(const char* path)>& write);
