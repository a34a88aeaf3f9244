/*
 * Exercises a JSON document and the node wrapper that reads and edits the items in it. A test
 * builds or parses a document, wraps the item pointers returned by FindItem, Add or the array
 * calls in a CcJSONNode, and works through that wrapper. Edits made through a node show up in the
 * document's GetJson, which several tests use as their final check. A failed lookup gives a null
 * item, and a node around it answers with defaults.
 */
#include <gtest/gtest.h>

#include <string>

#include "CcJSON.h"

using ZYNS::CcJSON;
using ZYNS::CcJSONNode;

TEST(CcJSON, NewDocumentBuildsAndPrints) {
  CcJSON doc;
  EXPECT_STREQ(doc.GetJson(), "{}");
  CcJSONNode root(doc);
  ASSERT_TRUE(root.IsObject());
  ASSERT_NE(root.Add("name", "value"), nullptr);
  EXPECT_STREQ(doc.GetJson(), "{\"name\":\"value\"}");

  // The child is already linked under root when it comes back, so members added to it later still
  // print inside "head".
  CcJSONNode child(root.AddChild("head"));
  ASSERT_TRUE(child.IsObject());
  child.Add("code", "400101");
  CcJSONNode arr(root.AddArray("list"));
  ASSERT_TRUE(arr.IsArray());
  arr.AddArrayItem("x");
  arr.AddArrayItem("y");
  const char* texts[] = {"a", "b", "c"};
  CcJSONNode arr2(root.AddArray("abc", texts, 3));
  EXPECT_EQ(arr2.GetArraySize(), 3);
  EXPECT_STREQ(doc.GetJson(),
               "{\"name\":\"value\",\"head\":{\"code\":\"400101\"},\"list\":[\"x\",\"y\"],\"abc\":[\"a\",\"b\",\"c\"]}");
  // GBK bytes pass through unconverted
  CcJSON gbk;
  // The temporary node is gone after this statement, but the member it added stays in the
  // document.
  CcJSONNode(gbk).Add("k", "中文");
  EXPECT_EQ(std::string(gbk.GetJson()), "{\"k\":\"中文\"}");
}

TEST(CcJSON, BuildersRefuseWrongTargets) {
  CcJSON doc;
  CcJSONNode root(doc);
  CcJSONNode str(root.Add("s", "t"));
  EXPECT_EQ(str.Add("x", "y"), nullptr);  // a string item takes no members
  EXPECT_EQ(str.AddChild("x"), nullptr);
  EXPECT_EQ(root.Add(nullptr, "y"), nullptr);
  EXPECT_EQ(root.Add("x", nullptr), nullptr);
  EXPECT_EQ(root.AddArray("n", nullptr, 2), nullptr);
  root.AddArrayItem("z");  // not an array: nothing
  // The refused calls must leave no half-built members behind, so just the first one prints.
  EXPECT_STREQ(doc.GetJson(), "{\"s\":\"t\"}");
  CcJSONNode empty;
  EXPECT_EQ(empty.Add("a", "b"), nullptr);
  EXPECT_EQ(empty.AddArray("a"), nullptr);
  // Set on a node without an item has no effect to compare; the point is that it returns normally.
  empty.Set("x");
  empty.Set(1);
}

TEST(CcJSON, ParseFailureLeavesNoRoot) {
  CcJSON doc;
  // The closing brace is missing. With no root left, lookups and GetJson return null, and a number
  // read through the null item falls back to its default, 7.
  EXPECT_EQ(doc.Parse("{\"a\":1"), nullptr);
  EXPECT_EQ((void*)doc, nullptr);
  EXPECT_EQ(doc.FindItem("a"), nullptr);
  EXPECT_EQ(doc.GetJson(), nullptr);
  EXPECT_EQ(CcJSONNode(doc.FindItem("a")).GetNumber(7), 7);
  EXPECT_EQ(doc.Parse(nullptr), nullptr);
  // Init gives a document without a root a new empty object, so it can be used again after the
  // failed parse.
  doc.Init();
  EXPECT_STREQ(doc.GetJson(), "{}");
  ASSERT_NE(doc.Parse("{\"a\":1}"), nullptr);
  doc.Init();  // keeps an existing root
  EXPECT_STREQ(doc.GetJson(), "{\"a\":1}");
}

TEST(CcJSON, GetJsonReplacesThePreviousText) {
  CcJSON doc;
  CcJSONNode(doc).Add("a", "1");
  const char* first = doc.GetJson();
  ASSERT_NE(first, nullptr);
  // Copied before the next GetJson call, after which the text behind first can no longer be relied
  // on.
  std::string copy = first;
  CcJSONNode(doc).Add("b", "2");
  const char* second = doc.GetJson();
  EXPECT_EQ(copy, "{\"a\":\"1\"}");
  EXPECT_STREQ(second, "{\"a\":\"1\",\"b\":\"2\"}");
}

TEST(CcJSON, MemberLookupIgnoresCase) {
  CcJSON doc;
  ASSERT_NE(doc.Parse("{\"RetCode\":\"0\",\"Data\":{\"Total\":5}}"), nullptr);
  // Upper and lower case are treated alike at the top level and inside a child item.
  EXPECT_STREQ(CcJSONNode(doc.FindItem("retcode")).GetString("?"), "0");
  CcJSONNode data(doc.FindItem("DATA"));
  EXPECT_EQ(CcJSONNode(data.FindItem("total")).GetNumber(0), 5);
  EXPECT_EQ(data.FindItem("missing"), nullptr);
  EXPECT_EQ(CcJSONNode(doc.FindItem("RetCode")).FindItem("x"), nullptr);  // not an object
}

TEST(CcJSON, GettersFallBackOnMissingAndMistypedMembers) {
  CcJSON doc;
  ASSERT_NE(doc.Parse("{\"s\":\"12abc\",\"t\":\"abc\",\"n\":3.14159,\"i\":2,\"b\":true,\"z\":null,"
                      "\"o\":{},\"a\":[1,2],\"big\":1e12,\"neg\":\"-7x\"}"),
            nullptr);
  auto at = [&](const char* name) { return CcJSONNode(doc.FindItem(name)); };
  // Expected results of the five getters, called with "def" and -1 as defaults. The plain getters
  // accept only an item of their own type, while the Ex forms convert: "12abc" gives -1 from
  // GetNumber but 12 from GetNumberEx, and 3.14159 becomes "3.14". A string without leading digits
  // converts to 0, not to the default. Booleans, null, objects and arrays fall back in every
  // column.
  struct {
    const char* name;
    const char* str;
    int num;
    double flt;
    int numEx;
    std::string strEx;
  } cases[] = {
      {"s", "12abc", -1, -1.0, 12, "12abc"},
      {"t", "abc", -1, -1.0, 0, "abc"},
      {"n", "def", 3, 3.14159, 3, "3.14"},
      {"i", "def", 2, 2.0, 2, "2.00"},
      {"b", "def", -1, -1.0, -1, "def"},
      {"z", "def", -1, -1.0, -1, "def"},
      {"o", "def", -1, -1.0, -1, "def"},
      {"a", "def", -1, -1.0, -1, "def"},
      {"missing", "def", -1, -1.0, -1, "def"},
      {"big", "def", INT32_MAX, 1e12, INT32_MAX, "1000000000000.00"},
      {"neg", "-7x", -1, -1.0, -7, "-7x"},
  };
  for (const auto& c : cases) {
    CcJSONNode n = at(c.name);
    EXPECT_STREQ(n.GetString("def"), c.str) << c.name;
    // 1e12 is outside the int range and must come back as INT32_MAX rather than wrapped; GetFloat
    // keeps the full value.
    EXPECT_EQ(n.GetNumber(-1), c.num) << c.name;
    EXPECT_DOUBLE_EQ(n.GetFloat(-1.0), c.flt) << c.name;
    EXPECT_EQ(n.GetNumberEx(-1), c.numEx) << c.name;
    EXPECT_EQ(n.GetStringEx("def"), c.strEx) << c.name;
  }
  EXPECT_EQ(at("missing").GetString(nullptr), nullptr);
  // GetString above hands a null default back unchanged, but here it turns into an empty text.
  EXPECT_EQ(at("b").GetStringEx(nullptr), "");
}

TEST(CcJSON, TypeTests) {
  CcJSON doc;
  ASSERT_NE(doc.Parse("{\"o\":{},\"a\":[],\"s\":\"\",\"n\":0,\"z\":null,\"t\":true,\"f\":false}"), nullptr);
  // One row per kind of item. A boolean sets two columns, the general one and the one for its
  // value; "none" names no member, so its row is all zero.
  struct {
    const char* name;
    bool obj, arr, str, num, null_, boolean, t, f;
  } cases[] = {
      {"o", 1, 0, 0, 0, 0, 0, 0, 0}, {"a", 0, 1, 0, 0, 0, 0, 0, 0}, {"s", 0, 0, 1, 0, 0, 0, 0, 0},
      {"n", 0, 0, 0, 1, 0, 0, 0, 0}, {"z", 0, 0, 0, 0, 1, 0, 0, 0}, {"t", 0, 0, 0, 0, 0, 1, 1, 0},
      {"f", 0, 0, 0, 0, 0, 1, 0, 1}, {"none", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CcJSONNode n(doc.FindItem(c.name));
    EXPECT_EQ(n.IsObject(), c.obj) << c.name;
    EXPECT_EQ(n.IsArray(), c.arr) << c.name;
    EXPECT_EQ(n.IsString(), c.str) << c.name;
    EXPECT_EQ(n.IsNumber(), c.num) << c.name;
    EXPECT_EQ(n.IsNull(), c.null_) << c.name;
    EXPECT_EQ(n.IsBool(), c.boolean) << c.name;
    EXPECT_EQ(n.IsTrue(), c.t) << c.name;
    EXPECT_EQ(n.IsFalse(), c.f) << c.name;
    EXPECT_FALSE(n.IsRaw());
    // IsValid tells whether an item was found, not what it holds: null, 0, false and "" all count
    // as valid.
    EXPECT_EQ(n.IsValid(), std::string(c.name) != "none") << c.name;
  }
}

TEST(CcJSON, ArraysAndNavigation) {
  CcJSON doc;
  ASSERT_NE(doc.Parse("{\"list\":[{\"id\":1},{\"id\":2},{\"id\":3}],\"x\":1}"), nullptr);
  CcJSONNode list(doc.FindItem("list"));
  ASSERT_EQ(list.GetArraySize(), 3);
  EXPECT_EQ(list.GetArrayItem(-1), nullptr);
  EXPECT_EQ(list.GetArrayItem(3), nullptr);
  EXPECT_EQ(CcJSONNode(doc).GetArraySize(), 0);  // an object is no array
  CcJSONNode first(list.GetArrayItem(0));
  // Array elements carry no name, unlike object members.
  EXPECT_EQ(first.GetName(), nullptr);
  // The cast yields the item pointer behind the node, which lets the test check that two routes
  // reach the same item.
  EXPECT_EQ((void*)first, list.GetChild());
  EXPECT_EQ(CcJSONNode(first.FindItem("id")).GetNumber(0), 1);
  CcJSONNode second(first.GetNext());
  EXPECT_EQ(CcJSONNode(second.FindItem("id")).GetNumber(0), 2);
  EXPECT_EQ(second.GetPrev(), (void*)first);
  EXPECT_EQ(first.GetPrev(), nullptr);  // the first element has no previous sibling
  CcJSONNode third(list.GetArrayItem(2));
  EXPECT_EQ(third.GetNext(), nullptr);
  EXPECT_STREQ(list.GetName(), "list");
  // Sibling steps also cross object members, in document order: "x" follows "list".
  EXPECT_STREQ(CcJSONNode(list.GetNext()).GetName(), "x");
}

TEST(CcJSON, SetChangesOnlyItsOwnType) {
  CcJSON doc;
  ASSERT_NE(doc.Parse("{\"s\":\"old\",\"n\":1}"), nullptr);
  CcJSONNode s(doc.FindItem("s")), n(doc.FindItem("n"));
  n.Set("text");  // a number keeps its value
  s.Set(5);       // a string keeps its text
  EXPECT_STREQ(doc.GetJson(), "{\"s\":\"old\",\"n\":1}");
  // Longer than the old three characters, so the new text cannot just be written over them.
  s.Set("a much longer new text");
  n.Set(42);
  EXPECT_EQ(n.GetNumber(0), 42);
  // The integer and floating values must change together, or the two getters would disagree after
  // Set.
  EXPECT_DOUBLE_EQ(n.GetFloat(0), 42.0);
  EXPECT_STREQ(doc.GetJson(), "{\"s\":\"a much longer new text\",\"n\":42}");
}
