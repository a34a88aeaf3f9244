/*
 * Turns configuration records for colours, lines, fonts, images, cursors, window placements and
 * tab strips into fields and, for most of them, back into XML. Each ParsingAttrib offers the
 * attribute to its base first and returns whether it was taken. Drawing objects are separate from
 * the fields: Update or Create builds them and Clear releases them, so changing a field does not
 * change an object that already exists.
 */
#include "GdiProperty.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ImageLoad.h"
#include "TextHelper.h"
#include "UISettingMgr.h"
#include "scribex.h"

namespace ZYNS {

namespace {
// Attribute names match in any letter case.
bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }
}  // namespace

bool CZYNSCfgBase::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (Is(attr, "name")) {
    m_strName = attr.value();
    return true;
  }
  if (Is(attr, "id")) {
    m_nId = atoi(attr.value());
    return true;
  }
  return false;
}

void CZYNSCfgBase::AddAttrib(pugi::xml_node& node) {
  node.append_attribute("id").set_value(m_nId);
  // An empty name is left out of the XML instead of being written as an empty attribute.
  if (!m_strName.empty()) node.append_attribute("name").set_value(m_strName.c_str());
}

// Colour -------------------------------------------------------------------------------------

COLORREF CColorProperty::TextToColor(const char* text) {
  // Base 16 accepts the digits with or without "0x"; null or unreadable text gives 0, which is
  // black.
  long v = strtol(text ? text : "", nullptr, 16);
  // strtol itself stops at these limits where long has 32 bits; the clamp gives the same result
  // where long is wider, so "FFFFFFFF" becomes 7FFFFFFF on both.
  if (v > 0x7FFFFFFFL) v = 0x7FFFFFFFL;
  if (v < -0x7FFFFFFFL - 1) v = -0x7FFFFFFFL - 1;
  DWORD rgb = static_cast<DWORD>(v);
  // The text has red in the high byte and COLORREF has it in the low byte, so the two are
  // exchanged: "0x112233" becomes 0x332211. Green and the top byte stay where they are.
  return (rgb & 0xFF00FF00u) | ((rgb & 0xFF) << 16) | ((rgb >> 16) & 0xFF);
}

std::string CColorProperty::ColorToText(COLORREF c) {
  // The same exchange undoes itself. Pure blue, COLORREF 0xFF0000, is written as "0xFF" without
  // leading zeros, and TextToColor reads that back as 0xFF0000.
  DWORD rgb = (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
  char buf[16];
  snprintf(buf, sizeof buf, "0x%X", rgb);
  return buf;
}

bool CColorProperty::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "value")) {
    m_color = TextToColor(attr.value());
    return true;
  }
  return false;
}

void CColorProperty::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("value").set_value(ColorToText(m_color).c_str());
}

void CColorProperty::Clear() {
  if (m_hBrush) DeleteObject(m_hBrush);
  m_hBrush = nullptr;
}

void CColorProperty::Update() {
  // An existing brush is kept, so after a colour change Clear has to run before Update for the
  // brush to follow.
  if (!m_hBrush) m_hBrush = CreateSolidBrush(m_color);
}

void CColorProperty::Set(const std::string& name, COLORREF color) {
  m_strName = name;
  m_color = color;
}

// Line ---------------------------------------------------------------------------------------

bool CLineProperty::ParsingAttrib(const pugi::xml_attribute& attr) {
  // Going through the colour class means "value" also sets a line's colour, as "color" does;
  // whichever is parsed last stands.
  if (CColorProperty::ParsingAttrib(attr)) return true;
  if (Is(attr, "color")) {
    m_color = TextToColor(attr.value());
    return true;
  }
  if (Is(attr, "style")) {
    m_nStyle = atoi(attr.value());
    return true;
  }
  if (Is(attr, "width")) {
    m_nWidth = atoi(attr.value());
    return true;
  }
  return false;
}

void CLineProperty::AddAttrib(pugi::xml_node& node) {
  // Skips CColorProperty's version on purpose of format: the colour is written once, as "color",
  // with no "value" beside it.
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("color").set_value(ColorToText(m_color).c_str());
  node.append_attribute("width").set_value(m_nWidth);
  node.append_attribute("style").set_value(m_nStyle);
}

void CLineProperty::Clear() {
  if (m_hPen) DeleteObject(m_hPen);
  m_hPen = nullptr;
  // A line also carries the brush inherited from the colour class, so both objects have to go.
  CColorProperty::Clear();
}

void CLineProperty::Update() {
  // Style, width and colour are fixed when the pen is made; as with the brush, a later Set shows
  // only after Clear and Update.
  if (!m_hPen) m_hPen = CreatePen(m_nStyle, m_nWidth, m_color);
  CColorProperty::Update();
}

void CLineProperty::Set(const std::string& name, int style, int width, COLORREF color) {
  m_strName = name;
  m_nStyle = style;
  m_nWidth = width;
  m_color = color;
}

// Font ---------------------------------------------------------------------------------------

CFontProperty::CFontProperty() { memset(&m_lf, 0, sizeof m_lf); }

bool CFontProperty::TextToLogFont(const char* text, LOGFONTA& lf) {
  std::vector<CString> parts;
  GetForamtString(";", CString(text ? text : ""), parts);
  // Thirteen numbers and a face name, exactly. "-12;0;0;0;400;0;0;0;1;0;0;0;0;Arial" gives height
  // -12, weight 400, character set 1 and face Arial. With any other count lf is left untouched.
  if (parts.size() != 14) return false;
  long v[13];
  for (int i = 0; i < 13; ++i) v[i] = atol(parts[i].GetString());
  lf.lfHeight = static_cast<LONG>(v[0]);
  lf.lfWidth = static_cast<LONG>(v[1]);
  lf.lfEscapement = static_cast<LONG>(v[2]);
  lf.lfOrientation = static_cast<LONG>(v[3]);
  lf.lfWeight = static_cast<LONG>(v[4]);
  lf.lfItalic = static_cast<BYTE>(v[5]);
  lf.lfUnderline = static_cast<BYTE>(v[6]);
  lf.lfStrikeOut = static_cast<BYTE>(v[7]);
  lf.lfCharSet = static_cast<BYTE>(v[8]);
  lf.lfOutPrecision = static_cast<BYTE>(v[9]);
  lf.lfClipPrecision = static_cast<BYTE>(v[10]);
  lf.lfQuality = static_cast<BYTE>(v[11]);
  lf.lfPitchAndFamily = static_cast<BYTE>(v[12]);
  // A face of 32 bytes or more is cut to 31 so that the field keeps its terminator.
  memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  strncpy(lf.lfFaceName, parts[13].GetString(), sizeof lf.lfFaceName - 1);
  return true;
}

std::string CFontProperty::LogFontToText(const LOGFONTA& lf) {
  // One byte longer than the field, so a face that fills all LF_FACESIZE bytes still ends in a
  // zero for %s.
  char face[LF_FACESIZE + 1] = {0};
  memcpy(face, lf.lfFaceName, LF_FACESIZE);
  // Large enough for the longest text: five 32-bit numbers of up to 11 characters, eight bytes of
  // up to 3, 13 separators and a 32-byte face come to 124.
  char buf[256];
  snprintf(buf, sizeof buf, "%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%s", static_cast<int>(lf.lfHeight),
           static_cast<int>(lf.lfWidth), static_cast<int>(lf.lfEscapement), static_cast<int>(lf.lfOrientation),
           static_cast<int>(lf.lfWeight), lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet,
           lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, face);
  return buf;
}

bool CFontProperty::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "font")) {
    // A malformed text leaves the previous m_lf in force and reports the attribute as not taken.
    if (TextToLogFont(attr.value(), m_lf)) return true;
    SXL_LOG("sys", 1, "字体配置信息解析出错,%s", attr.value());
    return false;
  }
  return false;
}

void CFontProperty::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("font").set_value(LogFontToText(m_lf).c_str());
}

void CFontProperty::Clear() {
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
}

void CFontProperty::Update() {
  // Created once from m_lf; Clear has to come first for changed font data to take effect.
  if (!m_hFont) m_hFont = CreateFontIndirectA(&m_lf);
}

// Image --------------------------------------------------------------------------------------

bool CImageProperty::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "file")) {
    m_strFile = attr.value();
  } else if (Is(attr, "stat_size")) {
    m_nStatSize = atoi(attr.value());
  } else if (Is(attr, "element_size")) {
    m_nElementSize = atoi(attr.value());
  } else if (Is(attr, "type")) {
    m_nType = atoi(attr.value());
  } else {
    return false;
  }
  return true;
}

void CImageProperty::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("stat_size").set_value(m_nStatSize);
  node.append_attribute("element_size").set_value(m_nElementSize);
  node.append_attribute("type").set_value(m_nType);
  node.append_attribute("file").set_value(m_strFile.c_str());
}

void CImageProperty::Clear() {
  if (m_pImage) {
    // The bitmap handle is fetched through the image object's conversion, so it must be read
    // before that object is deleted.
    HBITMAP bmp = *m_pImage;
    if (bmp) DeleteObject(bmp);
    delete m_pImage;
  }
  m_pImage = nullptr;
}

int CImageProperty::Create() {
  // The old image goes before the new one is loaded, so after a failed load m_pImage is null
  // rather than the former picture.
  Clear();
  std::string path = ui_setting_mgr.GetResPath() + m_strFile;
  HBITMAP bmp = LoadResImage(path.c_str());
  if (!bmp) {
    SXL_LOG("sys", 1, "加载图片资源失败,%s", path.c_str());
    return 0;
  }
  // Type 2 wins over the element size. Otherwise an element_size of 0 or 1 makes a CBitImage and 2
  // or more a CMoreBitImage: type 0 with element_size 4 gives the latter. The two classes built
  // from parts also need AutoSlice before they are stored.
  if (m_nType == 2) {
    auto* img = new C9MoreBitImage(bmp, m_nStatSize);
    img->AutoSlice();
    m_pImage = img;
  } else if (m_nElementSize < 2) {
    m_pImage = new CBitImage(bmp, m_nStatSize, m_nType);
  } else {
    auto* img = new CMoreBitImage(bmp, m_nStatSize, m_nElementSize, m_nType);
    img->AutoSlice();
    m_pImage = img;
  }
  return 1;
}

// Cursor -------------------------------------------------------------------------------------

bool CCursorProperty::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "file")) {
    m_strFile = attr.value();
    return true;
  }
  return false;
}

void CCursorProperty::Clear() {
  if (m_hCursor) DestroyCursor(m_hCursor);
  m_hCursor = nullptr;
}

void CCursorProperty::Update() {
  // Unlike brushes, pens and fonts, the cursor is reloaded on every Update, so the previous handle
  // has to be destroyed here first.
  Clear();
  std::string path = ui_setting_mgr.GetResPath() + m_strFile;
  // Zero sizes without LR_DEFAULTSIZE keep the cursor's own dimensions.
  m_hCursor = static_cast<HCURSOR>(LoadImageA(nullptr, path.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
  if (!m_hCursor)
    SXL_LOG("sys", 1, "加载光标文件失败,error[0x%X],file[%s]", static_cast<unsigned>(::GetLastError()), path.c_str());
}

// Window placement ---------------------------------------------------------------------------

bool CPopWndRectInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "rect")) {
    // The rectangle's right and bottom carry a size here, not edges: 10, 20, 300, 200 means 300
    // wide and 200 high, and SetWindowRect later computes the right edge as 310.
    CRect r = FormatStrToRect(attr.value());  // left, top, width, height
    m_nLeft = r.left;
    m_nTop = r.top;
    m_nWidth = r.right;
    m_nHeight = r.bottom;
    return true;
  }
  if (Is(attr, "is_max")) {
    m_bMax = StringToInt(attr.value()) != 0;
    return true;
  }
  return false;
}

void CPopWndRectInfo::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  // Packs the size into right and bottom again, so the text matches what ParsingAttrib expects.
  RECT r{m_nLeft, m_nTop, m_nWidth, m_nHeight};
  node.append_attribute("rect").set_value(FormatRectToStr(r).c_str());
  node.append_attribute("is_max").set_value(m_bMax ? 1 : 0);
}

// Runs an item holding only an id through XmlToStruct, so the record ends up like one loaded from
// a file without rect or is_max. Every earlier field is overwritten.
void CPopWndRectInfo::Reset(int id) {
  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("item");
  node.append_attribute("id").set_value(id);
  CPopWndRectInfo fresh;
  fresh.XmlToStruct(node);
  *this = fresh;
}

void CPopWndRectInfo::GetWindowRect(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return;
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  // On failure the stored placement stays as it was.
  if (!::GetWindowPlacement(hwnd, &wp)) return;
  // rcNormalPosition is the restored rectangle even while the window is maximized, so the
  // maximized state and the normal size are kept side by side.
  m_bMax = wp.showCmd == SW_SHOWMAXIMIZED;
  m_nLeft = wp.rcNormalPosition.left;
  m_nTop = wp.rcNormalPosition.top;
  m_nWidth = wp.rcNormalPosition.right - wp.rcNormalPosition.left;
  m_nHeight = wp.rcNormalPosition.bottom - wp.rcNormalPosition.top;
}

void CPopWndRectInfo::SetWindowRect(HWND hwnd) const {
  // A record without a usable rectangle leaves the window where it is.
  if (!IsRectValid() || !hwnd || !IsWindow(hwnd)) return;
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  wp.flags = WPF_RESTORETOMAXIMIZED;
  wp.showCmd = m_bMax ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight};
  ::SetWindowPlacement(hwnd, &wp);
}

// Tab strips ---------------------------------------------------------------------------------

bool CLabelItemCfgInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "img")) {
    m_nImg = StringToInt(attr.value());
  } else if (Is(attr, "length")) {
    m_nLength = StringToInt(attr.value());
  } else if (Is(attr, "param")) {
    m_nParam = StringToInt(attr.value());
  } else {
    return false;
  }
  return true;
}

bool CLabelCfgInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "style")) {
    m_nStyle = static_cast<int>(StringToHex(attr.value()));
    return true;
  }
  if (Is(attr, "item_size")) {
    m_szItem = FormatStrToSIZE(attr.value());
    return true;
  }
  static const char* const kNames[] = {"length", "back_color", "frame_color", "font", "item_back_color",
                                       "item_high_back_color", "item_sel_back_color", "item_text_color",
                                       "item_sel_text_color"};
  // Runs parallel to kNames: index 3 pairs "font" with m_nFont. A new attribute needs its entry at
  // the same position in both arrays and a higher loop limit.
  int* fields[] = {&m_nLength, &m_nBackColor, &m_nFrameColor, &m_nFont, &m_nItemBackColor,
                   &m_nItemHighBackColor, &m_nItemSelBackColor, &m_nItemTextColor, &m_nItemSelTextColor};
  for (int i = 0; i < 9; ++i) {
    if (Is(attr, kNames[i])) {
      *fields[i] = StringToInt(attr.value());
      return true;
    }
  }
  return false;
}

void CLabelCfgInfo::XmlToStruct(const pugi::xml_node& node) {
  CZYNSCfgBase::XmlToStruct(node);
  for (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element;
       child = child.next_sibling()) {
    CLabelItemCfgInfo* item = CLabelItemCfgInfo::New();
    item->XmlToStruct(child);
    // An item that Add refuses has no owner, so it is deleted at once.
    if (!m_items.Add(item->get_id(), item)) item->Delete();
  }
}

// Takes a non-const source because the items are handed over, leaving the source with its plain
// fields but no items.
CLabelCfgInfo& CLabelCfgInfo::operator=(CLabelCfgInfo& other) {
  // Without this test, Clear would delete the very items about to be taken.
  if (this == &other) return *this;
  Clear();
  CZYNSCfgBase::operator=(other);
  m_nStyle = other.m_nStyle;
  m_szItem = other.m_szItem;
  m_nLength = other.m_nLength;
  m_nBackColor = other.m_nBackColor;
  m_nFrameColor = other.m_nFrameColor;
  m_nFont = other.m_nFont;
  m_nItemBackColor = other.m_nItemBackColor;
  m_nItemHighBackColor = other.m_nItemHighBackColor;
  m_nItemSelBackColor = other.m_nItemSelBackColor;
  m_nItemTextColor = other.m_nItemTextColor;
  m_nItemSelTextColor = other.m_nItemSelTextColor;
  // The item objects move; the other strip no longer owns them.
  m_items = other.m_items;
  // Empties the source's table without calling Delete on the items, which now belong to this
  // strip.
  other.m_items.Clear();
  return *this;
}

void CLabelCfgInfo::Clear() {
  // The table holds bare pointers, so each item is deleted before the entries are dropped.
  for (int i = 0; i < m_items.GetCount(); ++i) m_items.GetAt(i)->Delete();
  m_items.Clear();
}

const CLabelItemCfgInfo* CLabelCfgInfo::GetLabelItemCfgInfoEx(int pos) const {
  // Looks up by position from 0 to GetCount() - 1, not by item id; outside that range the result
  // is null.
  if (pos < 0 || pos >= m_items.GetCount()) return nullptr;
  return m_items.GetAt(pos);
}

// Frame entries ------------------------------------------------------------------------------

CString CFrameProperty::GetValue(int pos, const char* def) const {
  // Position 0 is the third field of a frame line, since name and number are stored apart. A
  // missing position gives def, or an empty string when def is null.
  if (pos < 0 || static_cast<size_t>(pos) >= m_values.size()) return CString(def ? def : "");
  return m_values[pos];
}

void CFrameProperty::Set(const CString& name, int number, const std::vector<CString>& values) {
  m_strName = name;
  m_nNumber = number;
  m_values = values;
}

}  // namespace ZYNS
