/*
 * Compares get_file_md5 with known digests of files written to a temporary directory. Length 32
 * gives the whole hex digest, 16 its middle half, and 20 is refused with null. A returned text is
 * handed back through free_file_md5, which also nulls the caller's pointer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FileMd5.h"

namespace {
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/tool_md5_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name, const std::string& content) const {
    std::string p = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before it is hashed.
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
};

std::string md5_of(const std::string& path, int len) {
  char* t = get_file_md5(path.c_str(), len);
  // A failure becomes a readable mismatch; building a std::string from null would be undefined.
  if (!t) return "(null)";
  std::string s = t;
  free_file_md5(t);
  EXPECT_EQ(t, nullptr);
  return s;
}
}  // namespace

TEST(FileMd5, Rfc1321Suite) {
  TempDir d;
  struct {
    std::string in, md5;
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
  int i = 0;
  for (auto& c : cases) {
    std::string p = d.file("f" + std::to_string(i++), c.in);
    EXPECT_EQ(md5_of(p, 32), c.md5) << c.in;
    // The short form is characters 8 to 23 of the long one: for "abc", 90015098 and 28e17f72 fall
    // away and 3cd24fb0d6963f7d is left.
    EXPECT_EQ(md5_of(p, 16), c.md5.substr(8, 16)) << c.in;
  }
  EXPECT_EQ(md5_of(d.file("abc", "abc"), 16), "3cd24fb0d6963f7d");
}

TEST(FileMd5, ChunkBoundaries) {
  TempDir d;
  // digests computed independently (Python hashlib) for 1024 and 1025 bytes of 'x'
  EXPECT_EQ(md5_of(d.file("k", std::string(1024, 'x')), 32), "7265f4d211b56873a381d321f586e4a9");
  EXPECT_EQ(md5_of(d.file("k1", std::string(1025, 'x')), 32), "41b2b8ce59ecc0c64c9c7ecaae3002c3");
}

TEST(FileMd5, FailuresGiveNull) {
  TempDir d;
  std::string p = d.file("abc", "abc");
  EXPECT_EQ(get_file_md5(p.c_str(), 20), nullptr);
  std::string missing = d.path + "/missing.bin";
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_file_md5(missing.c_str(), 32), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "fopen " + missing + " failed\n");
  // Freeing a null pointer must be harmless.
  char* none = nullptr;
  free_file_md5(none);
  EXPECT_EQ(none, nullptr);
}
