// The look-and-feel resources of the current theme, the window placements, the tab-strip looks,
// the layouts and the frame.cfg entries.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <vector>

#include "Exception.h"
#include "GdiProperty.h"
#include "LayoutCfgInfo.h"
#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// ICON is 0, so a code of zero cannot be read as "no error". ICON and FRAME are reported by Load
// itself; the other six are what LoadGdi throws.
enum E_GDI_ERROR {
  E_GDI_ERROR_ICON = 0,
  E_GDI_ERROR_IMAGE = 1,
  E_GDI_ERROR_FONT = 2,
  E_GDI_ERROR_COLOR = 3,
  E_GDI_ERROR_FRAME = 4,
  E_GDI_ERROR_LINE = 5,
  E_GDI_ERROR_TECH_LINE = 6,
  E_GDI_ERROR_CURSOR = 7,
};

// Owns the icon, the frame entries and the records in its maps. Callers get borrowed pointers,
// which must not be used after Clear.
class ZYCONTROLS_API CGDIMgr : public CException {
 public:
  CGDIMgr() = default;
  virtual ~CGDIMgr();

  // Like the other Find getters, returns null for an unknown id, so callers have to check.
  const CColorProperty* GetColorProperty(int id) const { return m_color.Find(id); }
  const CFontProperty* GetFontProperty(int id) const { return m_font.Find(id); }
  const CLineProperty* GetLineProperty(int id) const { return m_line.Find(id); }
  // Has its own map, so one id can name different lines here and in GetLineProperty.
  const CLineProperty* GetTechLineProperty(int id) const { return m_techLine.Find(id); }
  const CImageProperty* GetImageProperty(int id) const { return m_image.Find(id); }
  const CCursorProperty* GetCursorProperty(int id) const { return m_cursor.Find(id); }
  // Not const, unlike most getters: a window can store its placement in the record, and Save then
  // writes it out.
  CPopWndRectInfo* GetPopWindowRectInfo(int id) const { return m_popup.Find(id); }
  const CLabelCfgInfo* GetLabelInfo(int id) const { return m_label.Find(id); }
  CLayoutCfgInfo* GetLayoutInfo(int id) const { return m_layout.Find(id); }
  const CFrameProperty* GetFrameCfgInfo(int index) const;
  HICON GetMainIcon() const { return m_hMainIcon; }
  // 0 selects colour 121, 1 selects 122, and any other value selects 123.
  const CColorProperty* GetHighLowColorProperty(int which) const;

  CPopWndRectInfo* AddPopWindowRectInfo(int id);
  int Init() { return Load(); }
  // Returns 1 or 0 and turns LoadGdi's exception into 0.
  int Load();
  // Reloads the six theme files in place; throws the E_GDI_ERROR value of a failing file.
  int LoadGdi();
  void Save();
  void Clear();

 private:
  void Fail(int error, const char* text);
  void ReleaseFrameCfg();

  HICON m_hMainIcon = nullptr;
  CMapArray<int, CLineProperty*, int, CLineProperty> m_line;
  CMapArray<int, CFontProperty*, int, CFontProperty> m_font;
  CMapArray<int, CColorProperty*, int, CColorProperty> m_color;
  CMapArray<int, CImageProperty*, int, CImageProperty> m_image;
  CMapArray<int, CCursorProperty*, int, CCursorProperty> m_cursor;
  CMapArray<int, CLineProperty*, int, CLineProperty> m_techLine;
  CMapArray<int, CPopWndRectInfo*, int, CPopWndRectInfo> m_popup;
  CMapArray<int, CLabelCfgInfo*, int, CLabelCfgInfo> m_label;
  // Addressed by position, 0 to 18 after a full load, not by id.
  std::vector<CFrameProperty*> m_frame;
  CMapArray<int, CLayoutCfgInfo*, int, CLayoutCfgInfo> m_layout;
};

ZYCONTROLS_API extern CGDIMgr gdi_mgr;

}  // namespace ZYNS
