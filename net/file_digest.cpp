// SHA-256 digests of files (see file_digest.h).
#include "net/file_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

// Streams the file through OpenSSL's SHA-256 in 64 KiB blocks, so memory use does not grow with
// the file. hex and size are emptied first and filled only after the digest is finished, so a
// failure leaves no partial result.
bool LSha256OfFile(const char* path, std::string& hex, uint64_t* size) {
  hex.clear();
  if (size) *size = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
  uint64_t total = 0;
  static constexpr size_t kBlock = 1 << 16;
  std::unique_ptr<unsigned char[]> block(new unsigned char[kBlock]);
  while (ok) {
    const ssize_t n = read(fd, block.get(), kBlock);
    // A signal interrupted the read before any byte came; nothing is lost by trying again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    ok = EVP_DigestUpdate(context.get(), block.get(), static_cast<size_t>(n)) == 1;
    total += static_cast<uint64_t>(n);
  }
  // close may change errno, so the read's error is kept first.
  const int saved = errno;
  close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (ok) ok = EVP_DigestFinal_ex(context.get(), digest, &length) == 1;
  if (!ok) {
    // A hash failure need not set errno; EIO then stands in for zero.
    errno = saved ? saved : EIO;
    return false;
  }
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  if (size) *size = total;
  return true;
}
