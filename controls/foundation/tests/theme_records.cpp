/*
 * Checks the records a theme is made of: XmlToStruct fills a record from a small XML text, Update
 * turns its values into GDI objects, and StructToXml writes it back. A colour has no brush until
 * Update runs, and Clear drops it again. Attributes a record does not claim are kept as text, as
 * the font and popup tests show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GdiProperty.h"
#include "scribex.h"

using namespace ZYNS;

namespace {

// The node lives in doc, so doc has to outlast its use, and parsing into the same doc again
// invalidates nodes taken earlier.
pugi::xml_node Parse(pugi::xml_document& doc, const char* xml) {
  EXPECT_TRUE(doc.load_string(xml));
  return doc.document_element();
}

// Theme text is in RRGGBB order while a COLORREF keeps red in its low byte, so the FF of 0000FF
// lands in bits 16 to 23. Writing back drops leading zeros, hence 0xFF.
TEST(ThemeRecords, ColourTextIsRgbAndWritesBackInFileForm) {
  pugi::xml_document doc;
  CColorProperty c;
  c.XmlToStruct(Parse(doc, "<color id='7' value='0000FF'/>"));
  EXPECT_EQ(c.get_id(), 7);
  EXPECT_EQ(c.GetColor() & 0xFF, 0u);
  EXPECT_EQ((c.GetColor() >> 16) & 0xFF, 255u);
  pugi::xml_document out;
  pugi::xml_node n = out.append_child(pugi::node_element);
  c.StructToXml(n);
  EXPECT_STREQ(n.attribute("value").value(), "0xFF");
  EXPECT_EQ(CColorProperty::TextToColor("FF0000"), RGB(255, 0, 0));
  EXPECT_EQ(CColorProperty::TextToColor("0x123456"), RGB(0x12, 0x34, 0x56));
}

TEST(ThemeRecords, ColourUpdateMakesBrushAndClearFreesIt) {
  CColorProperty c;
  c.Set("x", RGB(1, 2, 3));
  EXPECT_EQ(c.GetBrush(), nullptr);
  c.Update();
  ASSERT_NE(c.GetBrush(), nullptr);
  LOGBRUSH lb;
  ASSERT_EQ(GetObjectA(c.GetBrush(), sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  c.Clear();
  EXPECT_EQ(c.GetBrush(), nullptr);
}

// Both attributes fill the one colour; color comes second here and replaces the FF0000 from value.
TEST(ThemeRecords, LineKeepsLaterOfValueAndColor) {
  pugi::xml_document doc;
  CLineProperty l;
  l.XmlToStruct(Parse(doc, "<line id='1' value='FF0000' color='00FF00' width='3' style='2'/>"));
  EXPECT_EQ(l.GetColor(), RGB(0, 255, 0));
  EXPECT_EQ(l.GetLineWidth(), 3);
  l.Update();
  EXPECT_NE(l.GetPen(), nullptr);
  EXPECT_NE(l.GetBrush(), nullptr);
}

// The face name is part 14, and a text with 13 or 15 parts is refused whole, leaving the weight
// and face name zero. A character set of 300 is 256 + 44, and the one-byte field keeps 44.
TEST(ThemeRecords, LogFontTextNeedsFourteenParts) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"-12;0;0;0;700;0;0;0;300;0;0;0;0;Arial", true},
      {"-12;0;0;0;700;0;0;0;134;0;0;0;0", false},   // 13 parts
      {"-12;0;0;0;700;0;0;0;134;0;0;0;0;", false},  // empty face: trailing ";" gives 13
      {"-12;0;0;0;700;0;0;0;134;0;0;0;0;A;B", false},
  };
  for (const Case& c : cases) {
    sxl::Capture cap;
    pugi::xml_document doc;
    std::string xml = std::string("<font id='2' font='") + c.text + "'/>";
    CFontProperty f;
    f.XmlToStruct(Parse(doc, xml.c_str()));
    const LOGFONTA& lf = f.GetLogFont();
    if (c.ok) {
      EXPECT_EQ(lf.lfHeight, -12) << c.text;
      EXPECT_EQ(lf.lfWeight, 700);
      EXPECT_EQ(lf.lfCharSet, 44);  // 300 keeps its low byte
      EXPECT_STREQ(lf.lfFaceName, "Arial");
      EXPECT_EQ(cap.count("字体配置信息解析出错"), 0);
    } else {
      EXPECT_EQ(lf.lfWeight, 0) << c.text;
      EXPECT_EQ(lf.lfFaceName[0], 0);
      EXPECT_EQ(cap.count("字体配置信息解析出错", "sys"), 1) << c.text;
      EXPECT_EQ(f.GetAttrib("font", "none"), c.text);  // kept as an unclaimed attribute
    }
  }
}

TEST(ThemeRecords, LongFaceNameIsCutToThirtyOneBytes) {
  std::string face(40, 'F');
  LOGFONTA lf;
  // The 0x55 fill makes a missing terminator visible: lfFaceName has 32 bytes, so 31 letters and a
  // zero must be written.
  memset(&lf, 0x55, sizeof lf);
  ASSERT_TRUE(CFontProperty::TextToLogFont(("1;2;3;4;5;6;7;8;9;10;11;12;13;" + face).c_str(), lf));
  EXPECT_EQ(std::string(lf.lfFaceName), std::string(31, 'F'));
  EXPECT_EQ(CFontProperty::LogFontToText(lf), "1;2;3;4;5;6;7;8;9;10;11;12;13;" + std::string(31, 'F'));
}

// The text is left, top, width, height: 10 + 300 gives right 310 and 20 + 200 gives bottom 220.
// Writing takes the differences again.
TEST(ThemeRecords, PopupRectAndMaxRoundTrip) {
  pugi::xml_document doc;
  CPopWndRectInfo p;
  p.XmlToStruct(Parse(doc, "<item id='0' rect='10,20,300,200' is_max='1' extra='k'/>"));
  EXPECT_TRUE(p.IsRectValid());
  EXPECT_TRUE(p.IsMax());
  EXPECT_EQ(p.GetRect(), CRect(10, 20, 310, 220));
  pugi::xml_document out;
  pugi::xml_node n = out.append_child(pugi::node_element);
  p.StructToXml(n);
  EXPECT_STREQ(n.attribute("rect").value(), "10,20,300,200");
  EXPECT_STREQ(n.attribute("is_max").value(), "1");
  EXPECT_STREQ(n.attribute("extra").value(), "k");

  CPopWndRectInfo bad;
  bad.XmlToStruct(Parse(doc, "<item id='1' rect='1,2,3'/>"));
  EXPECT_TRUE(bad.IsRectValid());  // malformed reads as 0,0,0,0
  EXPECT_EQ(bad.GetRect(), CRect(0, 0, 0, 0));
  CPopWndRectInfo unset;
  unset.Reset(5);
  EXPECT_FALSE(unset.IsRectValid());
  EXPECT_EQ(unset.get_id(), 5);
  EXPECT_EQ(unset.GetNodeName(), "item");
}

// style is read as hex. The second item 1 is dropped, so img stays 2; the XML comment is passed
// over, but the bare text ends the reading and item 5 is not added. GetLabelItemCfgInfoEx takes a
// position instead of an id, so 1 finds item 2.
TEST(ThemeRecords, TabStripStopsAtTextAndDropsDuplicateItems) {
  pugi::xml_document doc;
  CLabelCfgInfo t;
  t.XmlToStruct(Parse(doc,
                      "<tab id='3' style='1f' item_size='80,24' font='4'><item id='1' img='2'/><item id='1' img='9'/>"
                      "<!-- c --><item id='2'/>text<item id='5'/></tab>"));
  EXPECT_EQ(t.m_nStyle, 0x1f);
  EXPECT_EQ(t.m_szItem, CSize(80, 24));
  EXPECT_EQ(t.m_nFont, 4);
  EXPECT_EQ(t.m_nBackColor, -1);
  ASSERT_EQ(t.GetItemCount(), 2);
  EXPECT_EQ(t.GetLabelItemCfgInfo(1)->m_nImg, 2);
  EXPECT_EQ(t.GetLabelItemCfgInfo(5), nullptr);
  EXPECT_EQ(t.GetLabelItemCfgInfoEx(-1), nullptr);
  EXPECT_EQ(t.GetLabelItemCfgInfoEx(2), nullptr);
  EXPECT_EQ(t.GetLabelItemCfgInfoEx(1)->get_id(), 2);
}

// Positions start at 0, so with three values 3 is already outside and gives the caller's default,
// as -1 does.
TEST(ThemeRecords, FrameEntryValueOrDefault) {
  CFrameProperty f;
  f.Set("n", 5, {CString("a"), CString("b"), CString("c")});
  EXPECT_EQ(f.GetValue(2, "d"), CString("c"));
  EXPECT_EQ(f.GetValue(3, "d"), CString("d"));
  EXPECT_EQ(f.GetValue(-1, "d"), CString("d"));
  f.Clear();
  EXPECT_EQ(f.GetNumber(), -1);
}

}  // namespace
