/*
 * Pins down how a heap byte buffer holds its block and how COMM_BUF tracks positions inside one.
 * The CBuffer tests follow a block through allocation, copying in, duplication and hand-over, and
 * compare addresses as well as contents to tell a new block from one taken over. The COMM_BUF test
 * sets the positions with InitPos, moves them, and reads the outcome through GetCurData and the
 * two length getters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Buffer.h"

using ZYNS::CBuffer;
using ZYNS::COMM_BUF;

static bool all_zero(const BYTE* p, UINT n) {
  for (UINT i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

TEST(Buffer, AllocZeroFillsAndReplaces) {
  CBuffer b;
  EXPECT_EQ(b.GetBuf(), nullptr);
  EXPECT_EQ(b.GetBufSize(), 0u);
  EXPECT_EQ(b.Alloc(0), nullptr);
  EXPECT_EQ(b.GetBufSize(), 0u);

  BYTE* p = b.Alloc(10);
  ASSERT_NE(p, nullptr);
  // Dirties the first block, so the zero check on q holds only if Alloc(5) clears its bytes, even
  // when the heap hands the same memory back.
  memset(p, 0xAB, 10);
  BYTE* q = b.Alloc(5);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(b.GetBufSize(), 5u);
  EXPECT_TRUE(all_zero(q, 5));

  // Alloc(0) on a full buffer empties it
  EXPECT_EQ(b.Alloc(0), nullptr);
  EXPECT_EQ(b.GetBuf(), nullptr);
  EXPECT_EQ(b.GetBufSize(), 0u);
}

TEST(Buffer, CopyFitsOrRefuses) {
  CBuffer b;
  b.Alloc(8);
  // The 0x55 fill makes the tail visible: after a 3-byte Copy, bytes 3 to 7 must read 0, not 0x55.
  memset(b.GetBuf(), 0x55, 8);
  const BYTE abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(b.Copy(3, abc), 1);
  const BYTE want[8] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(b.GetBuf(), want, 8), 0);

  // Nine bytes exceed the 8-byte block, so Copy returns 0 and must leave the earlier contents
  // whole. Exactly 8 still fits.
  const BYTE nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(b.Copy(9, nine), 0);
  EXPECT_EQ(memcmp(b.GetBuf(), want, 8), 0);
  EXPECT_EQ(b.Copy(8, nine), 1);
  EXPECT_EQ(memcmp(b.GetBuf(), nine, 8), 0);

  CBuffer empty;
  EXPECT_EQ(empty.Copy(1, abc), 0);
  EXPECT_EQ(empty.Copy(0, abc), 1);
}

TEST(Buffer, CopyDataMakesIndependentCopy) {
  CBuffer a, b;
  a.Alloc(4);
  memcpy(a.GetBuf(), "wxyz", 4);
  b.Alloc(100);
  b.CopyData(a);
  ASSERT_EQ(b.GetBufSize(), 4u);
  EXPECT_NE(b.GetBuf(), a.GetBuf());
  EXPECT_EQ(memcmp(b.GetBuf(), "wxyz", 4), 0);
  a.GetBuf()[0] = 'W';
  EXPECT_EQ(b.GetBuf()[0], 'w');

  CBuffer empty;
  b.CopyData(empty);
  EXPECT_EQ(b.GetBufSize(), 0u);
  EXPECT_EQ(b.GetBuf(), nullptr);

  // b is empty here and a holds four bytes, so self copy is tried in both states. Releasing the
  // old block before reading the source would lose the data of a.
  b.CopyData(b);  // self copy keeps nothing lost
  a.CopyData(a);
  EXPECT_EQ(a.GetBufSize(), 4u);
  EXPECT_EQ(a.GetBuf()[0], 'W');
}

TEST(Buffer, MoveDataTakesOverTheBlock) {
  auto* src = new CBuffer;
  BYTE* p = src->Alloc(6);
  memcpy(p, "moving", 6);
  auto* dst = new CBuffer;
  dst->MoveData(*src);
  EXPECT_EQ(dst->GetBuf(), p);
  EXPECT_EQ(dst->GetBufSize(), 6u);
  EXPECT_EQ(src->GetBuf(), nullptr);
  EXPECT_EQ(src->GetBufSize(), 0u);
  delete src;  // frees nothing
  EXPECT_EQ(memcmp(dst->GetBuf(), "moving", 6), 0);
  delete dst;  // frees the block once (checked by the sanitizer build)

  // moving into a buffer that still holds a block releases that block first
  CBuffer full, other;
  full.Alloc(3);
  other.Alloc(2);
  BYTE* q = other.GetBuf();
  full.MoveData(other);
  EXPECT_EQ(full.GetBuf(), q);
  EXPECT_EQ(full.GetBufSize(), 2u);
}

TEST(CommBuf, PositionsFollowInitPosSeekAndBounds) {
  COMM_BUF m;
  EXPECT_EQ(m.m_pCurrent, nullptr);
  EXPECT_EQ(m.m_pBegin, nullptr);
  EXPECT_EQ(m.m_pEnd, nullptr);
  EXPECT_EQ(m.GetCurData(), nullptr);

  BYTE* p = m.Alloc(10);
  EXPECT_EQ(m.GetCurData(), nullptr);  // positions are null until InitPos
  m.InitPos();
  EXPECT_EQ(m.GetCurData(), p);
  EXPECT_EQ(m.GetValidDataLen(), 0u);
  EXPECT_EQ(m.GetRemainBufLen(), 10u);

  // Seek counts from the current position: 0 + 9 is the last byte of ten, and one more step leaves
  // the block and makes the position null.
  m.Seek(9);
  EXPECT_EQ(m.GetCurData(), p + 9);
  m.Seek(1);
  EXPECT_EQ(m.GetCurData(), nullptr);
  m.SeekBegin();
  EXPECT_EQ(m.GetCurData(), p);
  m.Seek(-1);
  EXPECT_EQ(m.GetCurData(), nullptr);
  m.SeekBegin();

  // Moving the end 4 bytes past the start gives 4 valid bytes and 10 - 4 = 6 remaining.
  m.m_pEnd = p + 4;
  EXPECT_EQ(m.GetValidDataLen(), 4u);
  EXPECT_EQ(m.GetRemainBufLen(), 6u);
}
