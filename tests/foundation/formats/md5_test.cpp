/*
 * Compares MD5 digests written as 32 hex digits with published values and with what the md5sum
 * program prints for the same bytes. The input arrives in four ways: a whole string, a context fed
 * in pieces, an open descriptor and a file path. Generated bytes depend just on a length and a
 * seed, so a failing size can be repeated. The last test also covers how reading a file behaves
 * while another descriptor holds its lock.
 */
#include "foundation/formats/md5.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// Deterministic bytes of every value, so that block boundaries fall on arbitrary data.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps, so the same length and seed give the same bytes on each run. The
    // byte comes from bits 16 to 23 because the low bits of such a generator repeat after a few
    // steps; the lowest just alternates.
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// The digest that the md5sum program gives for the bytes.
std::string Md5sum(const std::string& bytes) {
  std::string out;
  EXPECT_EQ(LTestRun({"md5sum"}, &out, bytes), 0);
  // md5sum prints the digest, then blanks and a file name, so the first 32 characters are the
  // digest. If the program printed nothing, this returns an empty text and the comparison fails
  // without an exception.
  return out.substr(0, 32);
}

std::string Digest(const std::string& bytes) {
  char out[33];
  LMd5String(bytes.data(), static_cast<int>(bytes.size()), out);
  return out;
}

}  // namespace

TEST(LMd5, PublishedTestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Digest(c.input), c.digest) << c.input;
}

TEST(LMd5, MatchesMd5sumAroundBlockBoundaries) {
  // MD5 pads with at least one byte and an 8-byte length. In a 64-byte block 55 bytes still leave
  // room for both, while 56 need a second block; 119 and 120 are the same edge one block later.
  const size_t sizes[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128, 129, 1023, 1024, 1025, 4096, 100003};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    std::string bytes = Bytes(n, static_cast<unsigned>(n));
    std::string expected = Md5sum(bytes);
    EXPECT_EQ(Digest(bytes), expected);
    // Fed in uneven pieces the digest is the same.
    LMd5Context context;
    // The steps run 1, 4, 13, 40, 50, 9 and so on, staying between 1 and 71, so pieces start and
    // end at changing places within a block. For n = 0 there is no update at all, and the fresh
    // context must still give the digest of empty input.
    for (size_t at = 0, step = 1; at < n; at += step, step = step * 3 % 71 + 1) {
      size_t len = std::min(step, n - at);
      LMd5Update(&context, bytes.data() + at, static_cast<uint32_t>(len));
    }
    char out[33];
    LMd5FinalHex(&context, out);
    EXPECT_EQ(std::string(out), expected);
  }
}

TEST(LMd5, NullAndEmptyInputs) {
  // The "x" tells a cleared buffer from one that was never written.
  char out[33] = "x";
  LMd5String(nullptr, 5, out);
  EXPECT_STREQ(out, "");
  strcpy(out, "x");
  LMd5String("abc", -1, out);
  EXPECT_STREQ(out, "");
  LMd5String("", 0, out);
  EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
  LMd5String("abc", 3, nullptr);  // no output buffer: nothing happens
}

class LMd5DescriptorTest : public LTempFolderTest {};

TEST_F(LMd5DescriptorTest, DigestsTheRemainingBytesOfAnOpenFile) {
  std::string bytes = Bytes(5000, 7);
  LTestWriteFile(PathOf("data.bin"), bytes);
  int fd = open(PathOf("data.bin").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Digesting starts at the descriptor's current offset, so bytes 100 to 4999 count and the first
  // 100 do not.
  ASSERT_EQ(lseek(fd, 100, SEEK_SET), 100);
  LMd5Context context;
  char out[33];
  LMd5Descriptor(&context, fd, out);
  close(fd);
  EXPECT_EQ(std::string(out), Md5sum(bytes.substr(100)));

  // A descriptor that can't be read gives the digest of nothing read.
  LMd5Context empty;
  LMd5Descriptor(&empty, -1, out);
  EXPECT_STREQ(out, "d41d8cd98f00b204e9800998ecf8427e");
}

class LMd5FileTest : public LTempFolderTest {};

TEST_F(LMd5FileTest, DigestsFilesLikeMd5sum) {
  // An empty file must give the digest of no bytes, not the empty text that stands for a failure.
  for (size_t n : {0, 63, 64, 1024, 1025, 70000}) {
    SCOPED_TRACE(n);
    std::string bytes = Bytes(n, 3);
    char name[32];
    snprintf(name, sizeof name, "f%zu", n);
    std::string path = PathOf(name);
    LTestWriteFile(path, bytes);
    char out[33] = "x";
    LMd5File(path.c_str(), out);
    EXPECT_EQ(std::string(out), Md5sum(bytes));
  }
}

TEST_F(LMd5FileTest, MissingFilesAndFoldersGiveAnEmptyText) {
  char out[33] = "x";
  LMd5File(PathOf("missing").c_str(), out);
  EXPECT_STREQ(out, "");
  strcpy(out, "x");
  LMd5File(nullptr, out);
  EXPECT_STREQ(out, "");
  LMd5File("", out);
  EXPECT_STREQ(out, "");
}

TEST_F(LMd5FileTest, WaitsForTheSharedLockAndGivesUpOnAnExclusiveHolder) {
  const std::string path = PathOf("locked.txt");
  LTestWriteFile(path, "abc");
  // Another open file description holds the lock; flock makes it conflict as another process would.
  int holder = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  char out[33] = "x";

  ASSERT_EQ(flock(holder, LOCK_SH), 0);  // readers share
  LMd5FileWithTimeout(path.c_str(), out, 200);
  EXPECT_STREQ(out, "900150983cd24fb0d6963f7d28e17f72");

  // Locking again through the same descriptor turns its shared lock into an exclusive one.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);  // a writer holds it past the time-out
  auto start = std::chrono::steady_clock::now();
  LMd5FileWithTimeout(path.c_str(), out, 200);
  EXPECT_STREQ(out, "");
  // The bound lies below the 200 ms asked for, to allow for coarse timing; an immediate refusal
  // would still fail.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));

  // Closing the holder's descriptor releases its lock, so the file can be read again.
  close(holder);
  LMd5File(path.c_str(), out);
  EXPECT_STREQ(out, "900150983cd24fb0d6963f7d28e17f72");
}
