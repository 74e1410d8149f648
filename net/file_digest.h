#pragma once
// SHA-256 digests of files, through the TLS library's hash: the manifests of backups name every
// file by its size and digest.
//
// Any thread.

#include <cstdint>
#include <string>

// The SHA-256 of the file's bytes as 64 lower-case hex digits, and the number of bytes read. The
// file is opened read-only without following a link. False (errno set) when it cannot be opened or
// read.
[[nodiscard]] bool LSha256OfFile(const char* path, std::string& hex, uint64_t* size = nullptr);
