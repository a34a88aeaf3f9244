/*
 * Checks the geometry types, runtime class information, containers and date types of
 * plat/afxbase.h against exact values. Most tests carry one object through a chain of changes, so
 * an expected value depends on the statements before it, and inserting or moving a step shifts the
 * later results. Containers are expected to throw std::out_of_range on a bad index, while failed
 * lookups return null or FALSE. The time tests expect the process to run in a UTC+8 zone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <windows.h>
#include "plat/afxbase.h"

namespace {

// Copies by length and not up to the first zero byte, so a stray embedded zero would show up in a
// comparison.
std::string S(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(Geometry, RectMembers) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_EQ(r.Size(), CSize(100, 50));
  // The midpoints are (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
  EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
  EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));  // right edge is outside
  EXPECT_FALSE(r.PtInRect(CPoint(10, 70)));   // bottom edge is outside
  // TopLeft() refers to the rectangle's own left and top. Assigning to it leaves right and bottom
  // in place, so the rectangle grows and does not move.
  r.TopLeft() = CPoint(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 110, 70));
  r.DeflateRect(10, 5);
  EXPECT_EQ(r, CRect(10, 5, 100, 65));
  // The four amounts go to left, top, right and bottom, each pushing its side outwards: 10 - 1, 5
  // - 2, 100 + 3, 65 + 4.
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(9, 3, 103, 69));
  // Moving keeps the size, 103 - 9 = 94 by 69 - 3 = 66.
  r.MoveToXY(0, 0);
  EXPECT_EQ(r, CRect(0, 0, 94, 66));
  r.OffsetRect(CPoint(1, 1));
  EXPECT_EQ(r, CRect(1, 1, 95, 67));
  // Right and bottom lie before left and top. A negative extent counts as empty, but a null
  // rectangle needs all four values to be zero.
  CRect n(5, 5, 0, 0);
  EXPECT_TRUE(n.IsRectEmpty());
  EXPECT_FALSE(n.IsRectNull());
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(0, 0, 5, 5));
  CRect i;
  EXPECT_TRUE(i.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
  EXPECT_EQ(i, CRect(5, 5, 10, 10));
  // The two only touch at x = 10. Since right edges are exclusive they share no point, and the
  // result is the all-zero rectangle.
  EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(10, 0, 20, 10), CRect());
  EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(10, 0, 20, 10), CRect(0, 0, 20, 10));
  EXPECT_EQ(CRect(0, 0, 4, 4) + CPoint(1, 2), CRect(1, 2, 5, 6));
  EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
  // -3 is stored as 0xFFFD in the low word. Without sign extension x would come back as 65533.
  CPoint packed((LPARAM)MAKELPARAM(-3, 7));
  EXPECT_EQ(packed, CPoint(-3, 7));  // signed 16-bit halves
  // Equal sizes mean the classes add no data to the Win32 structures, so arrays of one can stand
  // in for arrays of the other.
  static_assert(sizeof(CRect) == sizeof(RECT) && sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE));
}

class CShape : public CObject {
  // Gives the class a runtime identity but no factory, which is why CreateObject returns null for
  // it below.
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)
class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)

 public:
  // The value 3 lets the test see that an object made by name really went through its constructor.
  int radius = 3;
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(Object, RuntimeClasses) {
  CCircle c;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
  CShape s;
  // IsKindOf walks from the object's class towards the base, so a base object is not an instance
  // of a derived class.
  EXPECT_FALSE(s.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_STREQ(c.GetRuntimeClass()->m_lpszClassName, "CCircle");
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->GetBaseClass(), RUNTIME_CLASS(CShape));
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);  // not creatable
  // Finds the class by its name string and allocates the object on the heap; the caller owns it
  // and deletes it through the CObject pointer.
  CObject* o = CRuntimeClass::CreateObject("CCircle");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, o)->radius, 3);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, &s), nullptr);
  delete o;
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
}

TEST(Collections, Arrays) {
  CArray<int, int> a;
  EXPECT_EQ(a.Add(5), 0);
  EXPECT_EQ(a.Add(7), 1);
  a.InsertAt(1, 6);
  // 5 6 7 becomes 5 6 7 0 0 9, so the size is 6.
  a.InsertAt(5, 9);  // beyond the end: the gap is zero-filled
  ASSERT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[1], 6);
  EXPECT_EQ(a[3], 0);
  EXPECT_EQ(a.GetUpperBound(), 5);
  a.RemoveAt(3, 2);
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[3], 9);
  // The array grows from 4 to 7 elements, which may move its storage. The value 5 has to be taken
  // before the old storage goes away.
  a.SetAtGrow(6, a[0]);  // the argument refers into the array that grows
  EXPECT_EQ(a[6], 5);
  a.SetSize(2);
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_THROW(a.GetAt(2), std::out_of_range);
  // The start index is valid, but 1 + 2 runs past the size of 2.
  EXPECT_THROW(a.RemoveAt(1, 2), std::out_of_range);
  CArray<int, int> b;
  b.Copy(a);
  // Append returns the index of the first added element, here the old size.
  EXPECT_EQ(b.Append(a), 2);
  EXPECT_EQ(b.GetSize(), 4);
  // Source and target are the same array, so the count to copy must be fixed before growing: 4 + 4
  // = 8.
  b.Append(b);
  EXPECT_EQ(b.GetSize(), 8);

  CStringArray names;
  names.Add("a");
  names.Add(CString("b"));
  EXPECT_EQ(S(names[1]), "b");
  CTypedPtrArray<CPtrArray, CCircle*> circles;
  CCircle c1;
  // The array stores only the address, so c1 has to outlive its use here.
  circles.Add(&c1);
  EXPECT_EQ(circles[0]->radius, 3);
}

TEST(Collections, Lists) {
  CStringList l;
  // The returned position stays usable after another node is added at the head.
  POSITION b = l.AddTail("b");
  l.AddHead("a");
  l.InsertAfter(b, "d");
  l.InsertBefore(l.Find("d"), "c");
  std::string all;
  // GetNext returns the current item and moves p on; p turns null after the tail, which ends the
  // loop.
  for (POSITION p = l.GetHeadPosition(); p;) all += S(l.GetNext(p));
  EXPECT_EQ(all, "abcd");
  all.clear();
  for (POSITION p = l.GetTailPosition(); p;) all += S(l.GetPrev(p));
  EXPECT_EQ(all, "dcba");
  EXPECT_EQ(l.Find("x"), nullptr);
  EXPECT_EQ(l.FindIndex(2), l.Find("c"));
  EXPECT_EQ(l.FindIndex(4), nullptr);
  l.RemoveAt(l.Find("b"));
  EXPECT_EQ(S(l.RemoveHead()), "a");
  EXPECT_EQ(S(l.RemoveTail()), "d");
  EXPECT_EQ(l.GetCount(), 1);
  EXPECT_EQ(S(l.GetHead()), "c");
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_THROW(l.RemoveHead(), std::out_of_range);
}

TEST(Collections, Maps) {
  CMapStringToString m;
  m["k1"] = "v1";
  m.SetAt("k2", "v2");
  // Setting an existing key replaces its value, so the count stays at 2.
  m.SetAt("k1", "v1b");
  EXPECT_EQ(m.GetCount(), 2);
  CString v;
  EXPECT_TRUE(m.Lookup("k1", v));
  EXPECT_EQ(S(v), "v1b");
  EXPECT_FALSE(m.Lookup("K1", v));  // keys compare case-sensitively
  int seen = 0;
  for (POSITION p = m.GetStartPosition(); p;) {
    CString k, val;
    m.GetNextAssoc(p, k, val);
    // The order of the walk is not fixed, so either pair is accepted and the counter makes sure
    // that there were two.
    EXPECT_TRUE((k == "k1" && val == "v1b") || (k == "k2" && val == "v2"));
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(m.RemoveKey("k1"));
  EXPECT_FALSE(m.RemoveKey("k1"));
  EXPECT_EQ(m.GetCount(), 1);

  // many keys in a few buckets: every one is found and walked once
  CMap<int, int, int, int> big;
  // The bucket count is chosen while the map is still empty. With 500 keys in 7 buckets, long
  // chains are certain.
  big.InitHashTable(7);
  for (int i = 0; i < 500; ++i) big[i * 16] = i;
  int sum = 0, n = 0;
  for (POSITION p = big.GetStartPosition(); p;) {
    int k, val;
    big.GetNextAssoc(p, k, val);
    EXPECT_EQ(k, val * 16);
    sum += val;
    ++n;
  }
  // The count and the sum together catch an entry that was skipped while another was visited
  // twice.
  EXPECT_EQ(n, 500);
  EXPECT_EQ(sum, 499 * 500 / 2);
  // Removes the even values of i, so key 0 is gone, key 16 (i = 1) stays, and 250 entries remain.
  for (int i = 0; i < 500; i += 2) EXPECT_TRUE(big.RemoveKey(i * 16));
  int x;
  EXPECT_FALSE(big.Lookup(0, x));
  EXPECT_TRUE(big.Lookup(16, x));
  EXPECT_EQ(big.GetCount(), 250);

  CTypedPtrMap<CMapStringToPtr, CString, CCircle*> shapes;
  CCircle c;
  shapes.SetAt("c", &c);
  CCircle* got = nullptr;
  EXPECT_TRUE(shapes.Lookup("c", got));
  EXPECT_EQ(got, &c);
  POSITION p = shapes.GetStartPosition();
  CString key;
  shapes.GetNextAssoc(p, key, got);
  EXPECT_EQ(S(key), "c");
  EXPECT_EQ(p, nullptr);
}

TEST(Time, CTimeFields) {
  // TZ=Asia/Shanghai: UTC+8 without daylight saving
  CTime t(2026, 12, 15, 9, 30, 5);
  EXPECT_EQ(t.GetTime(), 1797298205);
  EXPECT_EQ(t.GetYear(), 2026);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.GetDay(), 15);
  EXPECT_EQ(t.GetHour(), 9);
  // Days are numbered from Sunday = 1.
  EXPECT_EQ(t.GetDayOfWeek(), 3);  // a Tuesday
  EXPECT_EQ(S(t.Format("%Y-%m-%d %H:%M:%S")), "2026-12-15 09:30:05");
  // The # flag drops leading zeros, so hour 09 prints as 9.
  EXPECT_EQ(S(t.Format("%#m/%#d %#H")), "12/15 9");
  EXPECT_EQ(S(t.FormatGmt("%H")), "01");
  CTimeSpan span = CTime(2026, 12, 16, 10, 31, 7) - t;
  // GetDays gives the whole days; the getters below give what is left over after the larger units,
  // so hours is 1 and not 25.
  EXPECT_EQ(span.GetDays(), 1);
  EXPECT_EQ(span.GetHours(), 1);
  EXPECT_EQ(span.GetMinutes(), 1);
  EXPECT_EQ(span.GetSeconds(), 2);
  EXPECT_EQ(S(span.Format("%D %H:%M:%S")), "1 01:01:02");
  EXPECT_EQ(t + CTimeSpan(1, 0, 0, 0), CTime(2026, 12, 16, 9, 30, 5));
  // A single argument is a number of seconds, unlike the days, hours, minutes and seconds form
  // above.
  EXPECT_LT(t, t + CTimeSpan(1));
  EXPECT_EQ(CTime(1850, 1, 1, 0, 0, 0).GetTime(), -1);  // not representable
  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(st.wHour, 9);
  EXPECT_EQ(CTime(st).GetTime(), t.GetTime());
}

TEST(Time, OleDateTime) {
  COleDateTime d(2026, 12, 15, 18, 0, 0);
  ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
  // The value counts days from 1899-12-30, and 18:00 is 18 / 24 = 0.75 of a day.
  EXPECT_DOUBLE_EQ(d.m_dt, 46371.75);
  EXPECT_EQ(d.GetDayOfWeek(), 3);
  EXPECT_EQ(d.GetDayOfYear(), 349);
  EXPECT_EQ(S(d.Format("%Y%m%d %H%M")), "20261215 1800");
  EXPECT_EQ(S(d.Format()), "2026/12/15 18:00:00");
  EXPECT_EQ(S(d.Format(VAR_DATEVALUEONLY)), "2026/12/15");
  // before 1899-12-30 the fraction still counts forward from midnight
  COleDateTime old(1899, 12, 29, 6, 0, 0);
  EXPECT_DOUBLE_EQ(old.m_dt, -1.25);
  EXPECT_EQ(old.GetHour(), 6);
  // 6:00 is -1.25 and 7:00 is about -1.29, so comparing the raw numbers would give the wrong order
  // for dates before day zero.
  EXPECT_LT(old, COleDateTime(1899, 12, 29, 7, 0, 0));
  // 6:00 plus 19 hours is 1:00 on the next day, crossing from negative values to day zero.
  EXPECT_EQ((old + COleDateTimeSpan(0, 19, 0, 0)).GetDay(), 30);
  COleDateTimeSpan diff = COleDateTime(2026, 12, 16, 0, 0, 1) - d;
  EXPECT_EQ(diff.GetHours(), 6);
  EXPECT_EQ(diff.GetSeconds(), 1);
  // SetDate returns the new status, and the object becomes invalid instead of keeping its former
  // date.
  EXPECT_EQ(d.SetDate(2026, 2, 29), 1);  // not a leap year
  EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(d.GetYear(), -1);
  EXPECT_EQ(S(d.Format("%Y")), "Invalid DateTime");
  // from a time value: local time, whole seconds
  COleDateTime fromt((__time64_t)1797298205);
  EXPECT_EQ(fromt.GetHour(), 9);
  EXPECT_EQ(fromt.GetSecond(), 5);
}

// Covers year-first, month-first and Chinese dates, with and without a time. A time alone lands on
// day zero, 1899-12-30, and the flags discard the date or time half of a full text. Text left over
// after a valid date makes the whole parse fail.
TEST(Time, ParseDateTime) {
  struct Case {
    const char* text;
    DWORD flags;
    bool ok;
    const char* want;  // "%Y-%m-%d %H:%M:%S"
  } cases[] = {
      {"2026-12-15 10:20:30", 0, true, "2026-12-15 10:20:30"},
      {"2026/1/5", 0, true, "2026-01-05 00:00:00"},
      {" 2026.12.15 ", 0, true, "2026-12-15 00:00:00"},
      {"2026年12月15日 8:05", 0, true, "2026-12-15 08:05:00"},
      {"12/15/2026 1:00 PM", 0, true, "2026-12-15 13:00:00"},
      {"10:20:30", 0, true, "1899-12-30 10:20:30"},
      {"2026-12-15 10:20:30", VAR_DATEVALUEONLY, true, "2026-12-15 00:00:00"},
      {"2026-12-15 10:20:30", VAR_TIMEVALUEONLY, true, "1899-12-30 10:20:30"},
      {"2026-13-01", 0, false, ""},
      {"2026-02-30", 0, false, ""},
      {"25:00", 0, false, ""},
      {"hello", 0, false, ""},
      {"", 0, false, ""},
      {"2026-12-15 junk", 0, false, ""},
  };
  for (const auto& c : cases) {
    COleDateTime d;
    EXPECT_EQ(d.ParseDateTime(c.text, c.flags), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(S(d.Format("%Y-%m-%d %H:%M:%S")), c.want) << c.text;
    else
      EXPECT_EQ(d.GetStatus(), COleDateTime::invalid) << c.text;
  }
}

}  // namespace
