/*
 * Hashes a file in 1024-byte pieces, so its size does not matter for memory, and returns the
 * digest as heap text that the caller releases with free_file_md5. Lengths other than 16 and 32
 * give null, though only after the file has been read.
 */
#include "FileMd5.h"

#include <windows.h>  // the C run-time file functions with Windows paths

#include <cstdio>
#include <cstdlib>

#include "Md5.h"

char* get_file_md5(const char* path, int md5_len) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    std::fprintf(stderr, "fopen %s failed\n", path ? path : "");
    return nullptr;
  }
  TOOL::CMd5 md5;
  unsigned char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) md5.Update(chunk, n);
  bool readError = std::ferror(f) != 0;
  uint8_t digest[16];
  md5.Final(digest);
  // A negative length is taken as 0 here and refused below. The zero fill also provides the
  // terminator.
  char* text = static_cast<char*>(std::calloc((size_t)(md5_len < 0 ? 0 : md5_len) + 1, 1));
  if (!text) {
    std::fprintf(stderr, "malloc failed.\n");
    std::fclose(f);
    return nullptr;
  }
  int first, count;
  if (md5_len == 32) {
    first = 0;
    count = 16;
  } else if (md5_len == 16) {
    // Bytes 4 to 11 are digits 8 to 23 of the full text.
    first = 4;
    count = 8;
  } else {
    std::free(text);
    std::fclose(f);
    return nullptr;
  }
  std::fclose(f);
  if (readError) {  // a digest of part of the file would be a wrong digest
    std::fprintf(stderr, "fread %s failed\n", path);
    std::free(text);
    return nullptr;
  }
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < count; ++i) {
    // High half first: 0xA7 becomes "a7".
    text[i * 2] = hex[digest[first + i] >> 4];
    text[i * 2 + 1] = hex[digest[first + i] & 15];
  }
  return text;
}

void free_file_md5(char*& text) {
  if (text) {
    std::free(text);
    text = nullptr;
  }
}
