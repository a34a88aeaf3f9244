// View settings: zoom steps, defaults and margins, and what survives a release and start.
#include <GDIMgr.h>
#include <NameMgr.h>
#include <QuoteCfgMgr.h>
#include <ViewSetting.h>
#include <scribex.h>

#include "comm_util.h"

using namespace qtest;

namespace {

class QuoteView : public QuoteFolder {
 protected:
  // The file is replaced as a whole. The stream is a temporary that closes at the end of the
  // statement, so the text is on disk before Reload reads it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "Setting" / "QuoteCfg" / name, std::ios::binary) << text;
  }
  // The release drops what an earlier load left, so the records come from the files just written.
  CViewSettingMgr* Reload() {
    GetViewSettingMgr()->Release();
    GetViewSettingMgr()->Load();
    return GetViewSettingMgr();
  }
  // The manager outlives the test, so its records are released here and do not reach the next one.
  void TearDown() override {
    GetViewSettingMgr()->Release();
    QuoteFolder::TearDown();
  }
};

}  // namespace

TEST_F(QuoteView, ZoomStepsInFileOrder) {
  Write("kline_col_width.xml", "<c id=\"1\" width=\"3\" cap=\"0\"/><c id=\"2\" width=\"5\"/><c id=\"3\" width=\"9\" cap=\"2\"/>");
  // zoom_level holds the id of a width record, not its index or its width: 2 picks the record with
  // width 5.
  Write("kline_view_setting.xml", "<k id=\"0\" zoom_level=\"2\"/>");
  CViewSettingMgr* v = Reload();
  ASSERT_NE(v->GetColWidth(), nullptr);
  EXPECT_EQ(v->GetColWidth()->width, 5);
  EXPECT_EQ(v->GetColWidth()->cap, 1);  // default
  EXPECT_EQ(v->PrevColWidth()->get_id(), 1);
  EXPECT_EQ(v->PrevColWidth()->get_id(), 1);  // kept at the first
  EXPECT_EQ(v->NextColWidth()->get_id(), 2);
  EXPECT_EQ(v->NextColWidth()->get_id(), 3);
  EXPECT_EQ(v->NextColWidth()->get_id(), 3);
  // Each step stores the id it reached in zoom_level, which therefore went 2, 1, 2, 3.
  EXPECT_EQ(v->GetKLineViewSetting()->zoom_level, 3);

  // SetZoomLevel takes the number unchecked. Stepping from an unknown id returns null and leaves
  // the 9 in place instead of jumping to a valid step.
  v->GetKLineViewSetting()->SetZoomLevel(9);  // no such step
  EXPECT_EQ(v->GetColWidth(), nullptr);
  EXPECT_EQ(v->NextColWidth(), nullptr);
  EXPECT_EQ(v->GetKLineViewSetting()->zoom_level, 9);
}

TEST_F(QuoteView, EmptyFilesAndALoneRecordOfAnotherId) {
  Write("kline_col_width.xml", "<c id=\"1\"/><c id=\"2\"/>");
  // The width records are there, but without a view record there is no zoom_level to choose one
  // by.
  Write("kline_view_setting.xml", "");
  CViewSettingMgr* v = Reload();
  EXPECT_EQ(v->GetKLineViewSetting(), nullptr);
  EXPECT_EQ(v->GetColWidth(), nullptr);
  EXPECT_EQ(v->NextColWidth(), nullptr);
  EXPECT_EQ(v->GetQuoteViewSetting(), nullptr);
  EXPECT_EQ(v->GetFenShiViewSetting(), nullptr);

  // GetKLineViewSetting insists on id 0, while the width calls fall back to the first record: its
  // level 1 steps to 2, and GetColWidth then reads that 2.
  Write("kline_view_setting.xml", "<k id=\"5\" zoom_level=\"1\"/>");
  v = Reload();
  EXPECT_EQ(v->GetKLineViewSetting(), nullptr);  // not id 0
  ASSERT_NE(v->NextColWidth(), nullptr);         // the stepping works on the first record
  EXPECT_EQ(v->GetColWidth()->get_id(), 2);
}

TEST_F(QuoteView, DefaultsMarginsAndPanes) {
  // The record mixes a margin with too few numbers, a full one, an attribute the code does not
  // know and three child records. The attributes left out must come back as defaults.
  Write("kline_view_setting.xml",
        "<k id=\"0\" view_margin=\"1,2,3\" vas_margin=\"4,5,6,7\" main_tech=\"MACD\" x=\"y\"><tech code=\"VOL\"/>"
        "<tech code=\"KDJ\"/><tech code=\"RSI\"/></k>");
  Write("fenshi_view_setting.xml", "<f id=\"0\" fenshi_height=\"0.6\" row_height=\"30\"/>");
  CViewSettingMgr* v = Reload();
  st_kline_view_setting* k = v->GetKLineViewSetting();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->view_margin, CRect(0, 0, 0, 0));  // three numbers read as zeros
  EXPECT_EQ(k->vas_margin, CRect(4, 5, 6, 7));
  EXPECT_EQ(k->vas_client_margin, CRect(80, 20, 80, 30));
  EXPECT_EQ(k->main_height, 3);
  EXPECT_EQ(k->main_row_height, 50);
  EXPECT_EQ(k->main_tech, "MACD");
  ASSERT_EQ(k->GetTechCount(), 3);
  // An index past the end is ignored, both here and in SetTechCode(7) below.
  k->RemoveTech(5);
  EXPECT_EQ(k->GetTechCount(), 3);
  // VOL, KDJ, RSI becomes VOL, RSI; index 1 is then renamed to BOLL, and OBV is appended as index
  // 2.
  k->RemoveTech(1);
  k->SetTechCode(1, "BOLL");
  k->SetTechCode(7, "X");
  k->AddTech("OBV");
  EXPECT_EQ(k->GetTechAt(0)->code, "VOL");
  EXPECT_EQ(k->GetTechAt(1)->code, "BOLL");
  EXPECT_EQ(k->GetTechAt(2)->code, "OBV");
  st_fenshi_view_setting* f = v->GetFenShiViewSetting();
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(f->fenshi_height, 0.6);
  EXPECT_EQ(f->row_height, 30);
  EXPECT_EQ(f->vas_client_margin, CRect(80, 15, 80, 17));
  EXPECT_EQ(f->vas_cap, 4);

  v->Save();
  std::ifstream in(dir / "Setting" / "QuoteCfg" / "kline_view_setting.xml", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  // Saving writes the defaults out as well, in a fixed order, with the unknown x kept after the
  // known attributes. The malformed margin is saved as the zeros it was read as. The attribute
  // names are part of the file format, including the spelling of depdeputy_row_height.
  EXPECT_NE(written.find("zoom_level=\"0\" main_tech=\"MACD\" main_height=\"3\" view_margin=\"0,0,0,0\" "
                         "vas_margin=\"4,5,6,7\" vas_client_margin=\"80,20,80,30\" main_row_height=\"50\" "
                         "depdeputy_row_height=\"25\" tech_vas_cap=\"5\" value_axes_type=\"0\" x=\"y\""),
            std::string::npos)
      << written;
  // A record added by AddTech has no id of its own and is saved with -1.
  EXPECT_NE(written.find("<tech id=\"-1\" code=\"OBV\" />"), std::string::npos) << written;
}

TEST_F(QuoteView, HiddenDepthPanelSurvivesReleaseAndStart) {
  // Neither flag is in the file, so both start from their default, true.
  Write("quote_view_setting.xml", "<q id=\"0\"/>");
  ASSERT_EQ(InitZYQuoteDll(), 1);
  st_quote_view_setting* q = GetViewSettingMgr()->GetQuoteViewSetting();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->show_pankou);
  EXPECT_TRUE(q->show_list);
  q->SetShowPanKou(false);
  ReleaseZYQuoteDll();
  // The record is gone from memory after the release, so the false checked below was saved and
  // read back by the next start.
  EXPECT_EQ(GetViewSettingMgr()->GetQuoteViewSetting(), nullptr);
  ASSERT_EQ(InitZYQuoteDll(), 1);
  ASSERT_NE(GetViewSettingMgr()->GetQuoteViewSetting(), nullptr);
  EXPECT_FALSE(GetViewSettingMgr()->GetQuoteViewSetting()->show_pankou);
  EXPECT_TRUE(GetViewSettingMgr()->GetQuoteViewSetting()->show_list);
}

TEST_F(QuoteView, ShippedProgramFolderStarts) {
  // The fixture's own settings are removed first so that none of them can fill a gap in the
  // shipped ones. The test works on a copy, because starting and releasing may write to the
  // folder.
  fs::remove_all(dir / "Setting");
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting", fs::copy_options::recursive);
  ASSERT_EQ(InitZYQuoteDll(), 1);
  CViewSettingMgr* v = GetViewSettingMgr();
  ASSERT_NE(v->GetKLineViewSetting(), nullptr);
  ASSERT_NE(v->GetColWidth(), nullptr);
  EXPECT_EQ(v->GetColWidth()->width, 5);
  ASSERT_NE(v->GetFenShiViewSetting(), nullptr);
  ASSERT_NE(v->GetQuoteViewSetting(), nullptr);
  ASSERT_NE(GetQuoteCfgMgr()->GetMarketCfg(-1), nullptr);
  for (WORD t : {0x6100, 0x6300, 0x8100}) {
    ASSERT_NE(GetQuoteCfgMgr()->GetMarketCfg(t), nullptr) << std::hex << t;
    ASSERT_NE(GetQuoteCfgMgr()->GetStockExtenCfg(t), nullptr) << std::hex << t;
    // every market's column list, and every column of it, is configured
    quote_list_cfg_info* list = GetQuoteCfgMgr()->GetListCfg(GetQuoteCfgMgr()->GetMarketCfg(t)->list_id);
    ASSERT_NE(list, nullptr) << std::hex << t;
    EXPECT_FALSE(list->field_ids.empty());
    for (int id : list->field_ids) EXPECT_NE(GetQuoteCfgMgr()->GetFieldCfg(id), nullptr) << id;
  }
  // Both kinds of tick list must exist for ids 0 to 2, and each of their columns must be a
  // configured field.
  for (int kind : {0, 1})
    for (int id : {0, 1, 2}) {
      quote_list_cfg_info* tick = GetQuoteCfgMgr()->GetTickListCfg(kind, id);
      ASSERT_NE(tick, nullptr) << kind << "/" << id;
      for (int f : tick->field_ids) {
        ASSERT_NE(GetQuoteCfgMgr()->GetFieldCfg(f), nullptr) << f;
        EXPECT_EQ(GetQuoteCfgMgr()->GetFieldCfg(f)->type, -1) << f;  // tick values come from the list
      }
    }
  for (int id : {0, 8, 23, 24, 10083, 10230, 10240}) EXPECT_NE(GetQuoteCfgMgr()->GetFieldCfg(id), nullptr) << id;
  // StockCheck rewrites the code in place, from AU(T+D) to AUTD, so it needs a writable buffer and
  // not a literal.
  char code[20] = "AU(T+D)";
  unsigned int market = 0;
  EXPECT_EQ(StockCheck(code, &market), 1);
  EXPECT_STREQ(code, "AUTD");
  st_stock_market_info info;
  // GetMarketInfoEx accepts the form with brackets directly and fills in the market.
  info.strCode = "AU(T+D)";
  EXPECT_EQ(GetMarketInfoEx(&info), 1);
  EXPECT_EQ(info.nMarket, 0x6100);
  ReleaseZYQuoteDll();
  for (const char* f : {"market.xml", "cust_market.xml", "user_list.xml", "user_field.xml", "kline_view_setting.xml",
                        "quote_view_setting.xml"})
    EXPECT_TRUE(fs::exists(dir / "Setting" / "QuoteCfg" / f)) << f;
  // Without market.xml the start must fail with 0 and log exactly one message. The capture is
  // created before the call so that it sees that message.
  fs::remove(dir / "Setting" / "QuoteCfg" / "market.xml");
  sxl::Capture cap;
  EXPECT_EQ(InitZYQuoteDll(), 0);
  EXPECT_EQ(cap.count("读取行情配置失败", "sys"), 1);
}

TEST_F(QuoteView, EveryArrowFieldNamesATwoStateImageOfBothThemes) {
  fs::remove_all(dir / "Setting");
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting", dir / "Setting", fs::copy_options::recursive);
  // The images are needed too, since the bitmaps themselves are checked below.
  fs::copy(fs::path(ZY_SOURCE_DIR) / "bundle" / "Res", dir / "Res", fs::copy_options::recursive);
  ASSERT_EQ(InitZYQuoteDll(), 1);
  std::vector<int> images;
  CQuoteCfgMgr::FieldList& fields = GetQuoteCfgMgr()->GetFieldList();
  // Fields of type 70 name their picture by number in the img attribute. The numbers are gathered
  // once and then looked up under both themes.
  for (int i = 0; i < fields.GetCount(); ++i)
    if (fields.GetAt(i)->type == 70) {
      std::string img = fields.GetAt(i)->GetAttrib("img", "");
      EXPECT_FALSE(img.empty()) << fields.GetAt(i)->get_id();
      images.push_back(atoi(img.c_str()));
    }
  // With no such field the loops below would pass without checking anything.
  ASSERT_FALSE(images.empty());
  ZYNS::name_mgr.Clear();
  ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
  for (int theme : {0, 1}) {
    // The theme is set before gdi_mgr is cleared and initialised again, so the lookups run on
    // records loaded under that theme.
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1) << theme;
    for (int id : images) {
      const ZYNS::CImageProperty* p = ZYNS::gdi_mgr.GetImageProperty(id);
      ASSERT_NE(p, nullptr) << theme << "/" << id;
      EXPECT_EQ(p->GetStateCount(), 2) << theme << "/" << id;
      EXPECT_NE(p->GetBitmap(), nullptr) << theme << "/" << id;
    }
  }
  // Theme and pictures are shared by the whole process, so theme 0 is put back for the tests that
  // follow.
  ZYNS::ui_setting_mgr.SetStyleTheme(0);
  ZYNS::gdi_mgr.Clear();
}

TEST_F(QuoteView, QuoteSettingsRoundTrip) {
  // The unknown attribute stands between the two known ones on purpose: after saving, the known
  // ones come first and keep moves to the end with its value intact. The element name quote is
  // kept too.
  Write("quote_view_setting.xml", "<quote id=\"0\" show_list=\"0\" keep=\"me\" show_pankou=\"1\"/>");
  CViewSettingMgr* v = Reload();
  ASSERT_NE(v->GetQuoteViewSetting(), nullptr);
  EXPECT_FALSE(v->GetQuoteViewSetting()->show_list);
  v->Save();
  std::ifstream in(dir / "Setting" / "QuoteCfg" / "quote_view_setting.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("<quote id=\"0\" show_list=\"0\" show_pankou=\"1\" keep=\"me\" />"), std::string::npos) << text;
}
