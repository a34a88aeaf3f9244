// Streams over global memory blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/wintypes.h"
#include "plat/winerror.h"
#include "plat/winbase.h"
#include "plat/gdi_stream.h"

namespace {
// QuadPart is signed, so the same helper serves the backward seeks such as li(-1) and li(-4).
LARGE_INTEGER li(int64_t v) {
  LARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}
// STATFLAG_NONAME asks for no name string, so there is none for the caller to free.
uint64_t stat_size(IStream* s) {
  STATSTG st{};
  EXPECT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
  EXPECT_EQ((DWORD)STGTY_STREAM, st.type);
  return st.cbSize.QuadPart;
}
// Rewinds first, so the result does not depend on the current position, and leaves the stream just
// after the last byte read. One read of at most 64 bytes is enough for the short contents used
// here.
std::string read_all(IStream* s) {
  ULARGE_INTEGER pos;
  EXPECT_EQ(S_OK, s->Seek(li(0), STREAM_SEEK_SET, &pos));
  std::string out(64, '\0');
  ULONG got = 0;
  EXPECT_EQ(S_OK, s->Read(out.data(), (ULONG)out.size(), &got));
  out.resize(got);
  return out;
}
}  // namespace

TEST(HGlobalStream, ReadsTheBlockAndGrowsOnWrite) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 5);
  memcpy(GlobalLock(mem), "hello", 5);
  GlobalUnlock(mem);
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(mem, FALSE, &s));
  EXPECT_EQ(5u, stat_size(s));
  char buf[8] = {};
  ULONG got = 0;
  EXPECT_EQ(S_OK, s->Read(buf, 3, &got));
  EXPECT_EQ(3u, got);
  EXPECT_EQ(std::string("hel"), std::string(buf, 3));
  EXPECT_EQ(S_OK, s->Read(buf, 8, &got));  // short read at the end
  EXPECT_EQ(2u, got);
  // At the end of the data a read still succeeds, so callers must look at the count to notice the
  // end.
  EXPECT_EQ(S_OK, s->Read(buf, 8, &got));
  EXPECT_EQ(0u, got);

  ULONG put = 0;
  // The reads left the position at 5, so these 6 bytes are appended and the size becomes 5 + 6 =
  // 11.
  EXPECT_EQ(S_OK, s->Write(" world", 6, &put));
  EXPECT_EQ(6u, put);
  EXPECT_EQ(11u, stat_size(s));
  EXPECT_EQ("hello world", read_all(s));
  HGLOBAL now = nullptr;
  // The handle is asked for again after the growth, and the checks and the final GlobalFree use
  // this one rather than mem.
  ASSERT_EQ(S_OK, GetHGlobalFromStream(s, &now));
  ASSERT_NE(nullptr, now);
  EXPECT_EQ(11u, GlobalSize(now));
  EXPECT_EQ(0, memcmp(GlobalLock(now), "hello world", 11));
  GlobalUnlock(now);
  s->Release();
  // the block outlives a stream made without delete-on-release
  EXPECT_EQ(11u, GlobalSize(now));
  GlobalFree(now);
}

TEST(HGlobalStream, SeekPastEndThenWriteZeroFillsTheGap) {
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &s));
  EXPECT_EQ(0u, stat_size(s));
  ULARGE_INTEGER pos;
  ASSERT_EQ(S_OK, s->Seek(li(4), STREAM_SEEK_SET, &pos));
  EXPECT_EQ(4u, pos.QuadPart);
  EXPECT_EQ(0u, stat_size(s));  // seeking alone does not grow
  ASSERT_EQ(S_OK, s->Write("ab", 2, nullptr));
  // The explicit length is needed because the literal starts with a zero byte and would otherwise
  // give an empty string.
  EXPECT_EQ(std::string("\0\0\0\0ab", 6), read_all(s));
  // The size is 6, so one back from the end is 5, two back from there is 3, and four back from 3
  // would be -1, which is refused.
  ASSERT_EQ(S_OK, s->Seek(li(-1), STREAM_SEEK_END, &pos));
  EXPECT_EQ(5u, pos.QuadPart);
  ASSERT_EQ(S_OK, s->Seek(li(-2), STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(3u, pos.QuadPart);
  EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(li(-4), STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(li(0), 7, &pos));
  ASSERT_EQ(S_OK, s->Seek(li(0), STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(3u, pos.QuadPart);  // failed seeks leave the position
  EXPECT_EQ(STG_E_INVALIDPOINTER, s->Read(nullptr, 1, nullptr));
  EXPECT_EQ(STG_E_INVALIDPOINTER, s->Write(nullptr, 1, nullptr));
  s->Release();
}

TEST(HGlobalStream, SetSizeAndClonesShareTheBlock) {
  IStream* s = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &s));
  ASSERT_EQ(S_OK, s->Write("abcdef", 6, nullptr));
  ULARGE_INTEGER n;
  n.QuadPart = 3;
  ASSERT_EQ(S_OK, s->SetSize(n));
  EXPECT_EQ(3u, stat_size(s));
  EXPECT_EQ("abc", read_all(s));

  IStream* c = nullptr;
  ASSERT_EQ(S_OK, s->Clone(&c));
  ASSERT_NE(nullptr, c);
  ULARGE_INTEGER pos;
  // Moving by 0 from the current position only reports it; read_all left the original at 3.
  ASSERT_EQ(S_OK, c->Seek(li(0), STREAM_SEEK_CUR, &pos));
  EXPECT_EQ(3u, pos.QuadPart);  // the clone starts at the original's position
  // Writing at 3 extends "abc" to 5 bytes.
  ASSERT_EQ(S_OK, c->Write("XY", 2, nullptr));
  s->Release();  // the clone keeps the block alive
  EXPECT_EQ("abcXY", read_all(c));
  // The stream was created with delete-on-release, so the handle is only inspected before the last
  // Release and not freed here.
  HGLOBAL h = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(c, &h));
  EXPECT_EQ(5u, GlobalSize(h));
  c->Release();
}

TEST(HGlobalStream, BadArguments) {
  // Starts as a non-null dummy so that the null check below proves the failed call cleared the
  // output.
  IStream* s = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
  std::string not_a_block(64, '\0');
  EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(not_a_block.data() + 32, TRUE, &s));
  EXPECT_EQ(nullptr, s);
  // a stream of another kind has no block
  BYTE bytes[2] = {1, 2};
  IStream* mem = SHCreateMemStream(bytes, 2);
  // Non-null beforehand for the same reason: the failure must reset it.
  HGLOBAL h = &bytes;
  EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(mem, &h));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(nullptr, &h));
  mem->Release();
}
