// Layout engine over layout.xml: numbered layouts of items placed edge by edge, at fixed
// values or relative to the parent or to earlier items.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include <string>

#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ILayoutInterface;  // Primitive.h: what a laid-out element offers the engine

class CLayoutItemInfo;
class CLayoutCfgInfo;

struct st_posin_value {
  int value = 0;
  double scale = 0.0;
  bool valid = false;
};

class ZYCONTROLS_API CPosition {
 public:
  virtual CPosition* Clone() const = 0;
  virtual void Release() = 0;
  virtual int GetValue() const { return m_nValue; }
  virtual st_posin_value Calc() const = 0;
  virtual void SetOwner(CLayoutItemInfo* owner) = 0;

  int m_nValue = 0;
  double m_dScale = 0.0;
  bool m_bComplete = false;

 protected:
  virtual ~CPosition() = default;
};

class ZYCONTROLS_API CFixedPosin : public CPosition {
 public:
  CPosition* Clone() const override { return new CFixedPosin(*this); }
  void Release() override { delete this; }
  st_posin_value Calc() const override;
  void SetOwner(CLayoutItemInfo*) override {}
  ~CFixedPosin() override = default;
};

class ZYCONTROLS_API CAutoPosin : public CPosition {
 public:
  CPosition* Clone() const override { return new CAutoPosin(*this); }
  void Release() override { delete this; }
  st_posin_value Calc() const override;
  void SetOwner(CLayoutItemInfo* owner) override { m_pOwner = owner; }
  ~CAutoPosin() override = default;

  CLayoutItemInfo* m_pOwner = nullptr;
  int m_nParent = 1;
  int m_nReferId = -1;
  int m_nEdge = 0;  // 0 L, 1 T, 2 R, 3 B, 4 H fraction, 5 W fraction, -1 unknown
};

class ZYCONTROLS_API CLayoutItemInfo : public CCfgDataBase {
 public:
  static CLayoutItemInfo* New() { return new CLayoutItemInfo; }
  ~CLayoutItemInfo() override { CLayoutItemInfo::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override {}
  CCfgDataBase* NewCopy() override;

  int get_id() const { return m_nId; }
  bool is_parent_item() const { return m_nId == -1; }
  void Init(ILayoutInterface* element);
  void Show(bool show) { m_bShow = show; }
  bool IsShow() const;
  void SetRect(const CRect& rect);
  CRect GetRect() const;
  bool IsCalcSize() const { return m_nCalcMode == 2 || (m_nCalcMode == 1 && !m_bSizeKnown); }
  void SetOwner(CLayoutCfgInfo* owner);
  CLayoutCfgInfo* GetOwner() const { return m_pOwner; }
  bool CheckVaild() const;
  void ReLayout();
  int GetHideMode() const { return m_nHideMode; }
  bool HasElement() const { return m_pElement != nullptr; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;

 private:
  CLayoutItemInfo() = default;
  CLayoutItemInfo(const CLayoutItemInfo&) = default;
  CPosition* ReadPosition(const char* text) const;

  int m_nId = -1;
  std::string m_strName;
  CPosition* m_pLeft = nullptr;
  CPosition* m_pTop = nullptr;
  CPosition* m_pRight = nullptr;
  CPosition* m_pBottom = nullptr;
  CPosition* m_pWidth = nullptr;
  CPosition* m_pHeight = nullptr;
  bool m_bSizeKnown = false;
  int m_nCalcMode = 0;
  ILayoutInterface* m_pElement = nullptr;
  CLayoutCfgInfo* m_pOwner = nullptr;
  CRect m_rcOwn{0, 0, 0, 0};
  bool m_bShow = true;
  int m_nHideMode = 1;
};

class ZYCONTROLS_API CLayoutCfgInfo : public CCfgDataBase {
 public:
  static CLayoutCfgInfo* New() { return new CLayoutCfgInfo; }
  CLayoutCfgInfo() = default;
  CLayoutCfgInfo(const CLayoutCfgInfo&) = delete;
  // Replaces this layout whole by the other's id, name, attributes and items (moved over), so a
  // later layout with the same id takes the earlier one's place and address.
  CLayoutCfgInfo& operator=(CLayoutCfgInfo& other);
  ~CLayoutCfgInfo() override { CLayoutCfgInfo::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override {}
  CCfgDataBase* NewCopy() override;
  void XmlToStruct(const pugi::xml_node& node) override;

  int get_id() const { return m_nId; }
  CLayoutItemInfo* GetItem(int id) const { return m_items.Find(id); }
  int GetItemCount() const { return m_items.GetCount(); }
  // The item at a position in document order, null outside.
  CLayoutItemInfo* GetItemAt(int pos) const { return pos >= 0 && pos < GetItemCount() ? m_items.GetAt(pos) : nullptr; }
  void ReLayout();
  void Reset();
  void DebugDraw(CDC* dc);

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;

 private:
  int m_nId = -1;
  std::string m_strName;
  CMapArray<int, CLayoutItemInfo*, int, CLayoutItemInfo> m_items;
};

class CWindowEnum;

// What one child-window visit carries: the system callback, the window whose descendants are
// visited, the visiting object and two words for the visitor's own use.
struct ZYCONTROLS_API st_enum_childwnd_param {
  st_enum_childwnd_param() = default;
  WNDENUMPROC callback = nullptr;
  HWND parent = nullptr;
  CWindowEnum* owner = nullptr;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Visits every descendant window of a window through DoEnumChildWindow.
class ZYCONTROLS_API CWindowEnum {
 public:
  virtual ~CWindowEnum() = default;
  // Non-zero goes on with the next window.
  virtual BOOL DoEnumChildWindow(HWND hWnd, st_enum_childwnd_param* param);
  BOOL EnumChildWindows(st_enum_childwnd_param* param);
  static BOOL CALLBACK _enumChildWnd(HWND hWnd, LPARAM lParam);
};

}  // namespace ZYNS
