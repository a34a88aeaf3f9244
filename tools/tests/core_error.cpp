/*
 * Checks who holds the two texts of an error record while it is built, cleared, copied, assigned
 * and stored in a CException. copy duplicates the texts, whereas assignment takes the pointers and
 * empties its source, so the tests look at addresses and nulls as well as values. Holder opens up
 * the protected SetError, which lets a record be followed from the caller to GetLastError.
 */
#include <gtest/gtest.h>

#include "Exception.h"

using ZYNS::st_error_info;

namespace {

// A holder that reports through the protected SetError, as the socket classes do.
class Holder : public ZYNS::CException {  // qualified: MFC has its own CException
 public:
  void Fail(DWORD type, DWORD sys, const char* text, int line, const char* func) {
    st_error_info e(type, sys, text, line, func);
    SetError(e);
    // Saved while e is still alive, so that a test can see after Fail returns whether SetError
    // took the texts out of it.
    caller_text_after = e.text;
    caller_func_after = e.func;
  }
  void FailKeepingCaller(st_error_info& e) { SetError(e); }
  // Starts non-null, so a null seen later proves that Fail stored it.
  const char* caller_text_after = "unset";
  const char* caller_func_after = "unset";
};

}  // namespace

TEST(ErrorInfo, ConstructorCopiesTexts) {
  char text[] = "connect failed";
  st_error_info e(9, 10054, text, 120, "CSocket::Connect");
  // Altering the caller's array shows that the record holds its own copy.
  text[0] = 'X';
  EXPECT_EQ(e.type, 9u);
  EXPECT_EQ(e.sys_error, 10054u);
  EXPECT_EQ(e.line, 120);
  EXPECT_STREQ(e.text, "connect failed");
  EXPECT_STREQ(e.func, "CSocket::Connect");

  st_error_info d;
  EXPECT_EQ(d.type, 0u);
  EXPECT_EQ(d.sys_error, 0u);
  EXPECT_EQ(d.line, -1);
  EXPECT_EQ(d.text, nullptr);
  EXPECT_EQ(d.func, nullptr);
}

TEST(ErrorInfo, ClearKeepsNumbers) {
  st_error_info e(3, 4, "t", 5, "f");
  // A cleared record still carries its codes and line, so null texts alone do not mean that no
  // error was recorded.
  e.clear();
  EXPECT_EQ(e.text, nullptr);
  EXPECT_EQ(e.func, nullptr);
  EXPECT_EQ(e.type, 3u);
  EXPECT_EQ(e.sys_error, 4u);
  EXPECT_EQ(e.line, 5);
}

TEST(ErrorInfo, CopyIsIndependent) {
  auto* src = new st_error_info(7, 8, "text", 9, "func");
  st_error_info dst(1, 1, "old", 1, "old");
  dst.copy(src);
  EXPECT_NE(dst.text, src->text);
  EXPECT_STREQ(dst.text, "text");
  EXPECT_STREQ(dst.func, "func");
  EXPECT_EQ(dst.type, 7u);
  EXPECT_EQ(dst.sys_error, 8u);
  EXPECT_EQ(dst.line, 9);
  // If copy had shared the pointers, dst.text would dangle from here on.
  delete src;
  EXPECT_STREQ(dst.text, "text");
  dst.copy(&dst);  // self copy keeps the texts
  EXPECT_STREQ(dst.func, "func");
}

TEST(ErrorInfo, AssignmentMovesTexts) {
  st_error_info src(7, 8, "text", 9, "func");
  // Saved before the assignment, since src.text is null afterwards.
  const char* t = src.text;
  st_error_info dst(1, 1, "old", 1, "old");
  dst = src;
  EXPECT_EQ(dst.text, t);  // taken over, not copied
  EXPECT_EQ(src.text, nullptr);
  EXPECT_EQ(src.func, nullptr);
  EXPECT_EQ(src.type, 7u);
  EXPECT_EQ(dst.line, 9);
  // Self assignment must skip the hand-over: emptying the source would empty the target too.
  dst = dst;
  EXPECT_EQ(dst.text, t);
}

TEST(Exception, StartsClearAndTakesRecords) {
  Holder h;
  const st_error_info* e = h.GetLastError();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->type, 0u);
  EXPECT_EQ(e->sys_error, 0u);
  EXPECT_EQ(e->line, -1);
  EXPECT_EQ(e->text, nullptr);

  h.Fail(23, 10060, "timed out", 42, "Recv");
  // the caller's record lost its texts before it went out of scope; the held one keeps them
  EXPECT_EQ(h.caller_text_after, nullptr);
  EXPECT_EQ(h.caller_func_after, nullptr);
  e = h.GetLastError();
  EXPECT_EQ(e->type, 23u);
  EXPECT_EQ(e->sys_error, 10060u);
  EXPECT_STREQ(e->text, "timed out");
  EXPECT_STREQ(e->func, "Recv");
  EXPECT_EQ(e->line, 42);

  h.Fail(5, 0, nullptr, -1, nullptr);  // the next failure replaces the record
  EXPECT_EQ(h.GetLastError()->type, 5u);
  EXPECT_EQ(h.GetLastError()->text, nullptr);

  // The inherited GetErrorString gives an empty text even for a record whose own texts are filled
  // in.
  st_error_info any(1, 2, "x", 3, "y");
  EXPECT_TRUE(h.GetErrorString(&any).IsEmpty());
  EXPECT_TRUE(h.GetErrorString(h.GetLastError()).IsEmpty());
}
