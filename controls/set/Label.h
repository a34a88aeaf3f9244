// Tab strips: a windowless element showing a row or column of tabs, one of them selected, with
// a stretch, an arrow or a clip layout. Changes are reported to a notification window or a sink.
#pragma once
#include <afxwin.h>

#include <vector>

#include "GdiProperty.h"
#include "LockSection.h"
#include "Primitive.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CLabel;
class CTextLabel;
class CImgLabel;
class CTabElementBase;

typedef int E_LABEL_INDEX;
typedef int E_IMAGE_INDEX;

// Notification record, valid only during the notification.
struct ZYCONTROLS_API LABEL_MSG {
  LABEL_MSG() : code(0), strip(nullptr), element(nullptr), point{0, 0}, param(0) {}
  int code;
  CLabel* strip;
  CTabElementBase* element;
  POINT point;
  int param;
};

// State word of a tab element: bits 0-3 normal/active/down, 16 disabled, 17 hidden, 18 focus.
// Each setter returns 1 when the word changed.
class ZYCONTROLS_API CTabStates {
 public:
  enum : UINT { em_normal = 0, em_activate = 1, em_down = 2, em_disable = 0x10000, em_hide = 0x20000, em_focus = 0x40000 };

  virtual void DoSetFocus() {}

  UINT GetState() const { return m_uState; }
  BOOL IsNormal() const { return (m_uState & 0xF) == em_normal; }
  BOOL IsActivate() const { return (m_uState & 0xF) == em_activate; }
  BOOL IsDown() const { return (m_uState & 0xF) == em_down; }
  BOOL IsDisable() const { return (m_uState & em_disable) != 0; }
  BOOL IsHide() const { return (m_uState & em_hide) != 0; }
  BOOL IsFocus() const { return (m_uState & em_focus) != 0; }
  int Normal() { return SetLow(em_normal); }
  int Activate() { return SetLow(em_activate); }
  int Down() { return SetLow(em_down); }
  int Disable(BOOL on) { return SetFlag(em_disable, on); }
  int Hide(BOOL on) { return SetFlag(em_hide, on); }
  int Focus(BOOL on) { return SetFlag(em_focus, on); }

 protected:
  ~CTabStates() = default;

 private:
  int SetLow(UINT v);
  int SetFlag(UINT bit, BOOL on);

  UINT m_uState = 0;
};

// Everything drawn inside a strip. The base bodies do nothing.
class ZYCONTROLS_API CTabElementBase {
 public:
  virtual ~CTabElementBase() = default;
  virtual void Delete() { delete this; }
  virtual int GetId() { return -1; }
  virtual void Move(const CRect&) {}
  virtual void Draw(CDC*) {}
  virtual void LButtonDown(CPoint) {}
  virtual void LButtonUp(CPoint) {}
  virtual void LButtonDblClk(CPoint) {}
  virtual void RButtonDown(CPoint) {}
  virtual void RButtonUp(CPoint) {}
  virtual void MouseMove(CPoint) {}
  virtual void MouseLeave() {}
  virtual void MouseHover() {}
};

// A tab. Constructing one already notifies code 6 (param 0) through SetData.
class ZYCONTROLS_API CTabPage : public CTabStates, public CTabElementBase {
 public:
  CTabPage(CLabel* strip, const char* caption, DWORD_PTR data);
  static CTabPage* New(CLabel* strip, const char* caption, DWORD_PTR data) { return new CTabPage(strip, caption, data); }

  // The natural size, measured with font 14, stored as both rectangles (at 0,0).
  virtual void RecalcRect();

  int GetId() override { return m_nId; }
  void Move(const CRect& rect) override { SetRect(rect); }
  void Draw(CDC* pDC) override;
  void MouseLeave() override;
  void MouseHover() override;

  // Makes the page down or normal; with notify sends code 6 (param sel) either way.
  void SetSel(BOOL sel, BOOL notify);
  void SetRect(const CRect& rect) { m_rect = rect; }
  const CRect& GetRect() const { return m_rect; }
  void SetTmpRect(const CRect& rect) { m_rcTmp = rect; }
  const CRect& GetTmpRect() const { return m_rcTmp; }
  const CString& GetText() const { return m_strText; }
  void SetText(const char* text) { m_strText = text ? text : ""; }
  DWORD_PTR GetData() const { return m_dwData; }
  void SetData(DWORD_PTR data);
  CLabel* GetLabel() const { return m_pLabel; }

 protected:
  void DrawCaption(CDC* pDC, const CRect& rect, UINT format);
  // Sends a notification about this page through its strip.
  void Notify(int code, int param);
  // The rectangle of a tab of that length along the strip (at 0,0).
  void SetLengthRect(int length);

  CRect m_rect{0, 0, 0, 0};
  CRect m_rcTmp{0, 0, 0, 0};
  CString m_strText;
  int m_nId = -1;
  DWORD_PTR m_dwData = 0;
  CLabel* m_pLabel = nullptr;
};

class ZYCONTROLS_API CTextTabPage : public CTabPage {
 public:
  CTextTabPage(CTextLabel* strip, const char* caption, int length, DWORD_PTR data);
  void RecalcRect() override;
  void Draw(CDC* pDC) override;
  void Delete() override { delete this; }
  int GetLength() const { return m_nLength; }

 private:
  int m_nLength;
};

class ZYCONTROLS_API CImgTabPage : public CTabPage {
 public:
  CImgTabPage(CImgLabel* strip, const char* caption, E_IMAGE_INDEX image, int length, DWORD_PTR data);
  void RecalcRect() override;
  void Draw(CDC* pDC) override;
  void Delete() override { delete this; }
  E_IMAGE_INDEX GetImage() const { return m_nImage; }

 private:
  E_IMAGE_INDEX m_nImage;
  int m_nLength;
};

// One of the two scroll arrows: 0 left or up, 1 right or down.
class ZYCONTROLS_API CPageArrow : public CTabStates, public CTabElementBase {
 public:
  CPageArrow(CLabel* strip, int id) : m_nId(id), m_pLabel(strip) {}
  static CPageArrow* New(CLabel* strip, int id) { return new CPageArrow(strip, id); }
  void Delete() override { delete this; }
  int GetId() override { return m_nId; }
  void SetId(int id) { m_nId = id; }
  void Move(const CRect& rect) override { m_rect = rect; }
  void Draw(CDC* pDC) override;
  void GetRect(CRect& out) const { out = m_rect; }

 private:
  CRect m_rect{0, 0, 0, 0};
  int m_nId;
  CLabel* m_pLabel;
};

class ITabEvent;

class ZYCONTROLS_API CLabel : public CPrimitive {
 public:
  enum E_STYLE : UINT {
    em_style_horz = 0x1,
    em_style_vert = 0x2,
    em_style_left = 0x10,
    em_style_right = 0x20,
    em_style_top = 0x40,
    em_style_bottom = 0x80,
    em_style_arrow = 0x100,
    em_style_stretch = 0x200,
    em_style_clip = 0x400,
    em_style_center = 0x1000,
  };
  // The answer to a notification; 2 refuses a selection.
  enum E_MESSAGE_RETURN : int { em_msg_return_default = 0, em_msg_return_refuse = 2 };

  CLabel();
  ~CLabel() override;

  static UINT sm_uMsgTabNotifyMessage;

  // Drawing and the operations the mouse runs, in this order after the element's own.
  virtual void DrawBackground(CDC* pDC, const CRect& rect);
  virtual void DrawTabPage(CDC* pDC);
  virtual void DrawArrow(CDC* pDC);
  virtual void DoDownArrow(CPageArrow* arrow);
  virtual void DoDownPage(CTabPage* page);

  void Draw(CDC* pDC) override;
  void UpdateRect() override { Update(); }
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  int DoRecalcSize(CSize& size) override;

  // The first call sets the style (an invalid one is ignored), the window and the sink.
  void InitCtrl(UINT style, HWND notify, ITabEvent* sink);
  BOOL IsInit() const { return m_bInit; }
  E_MESSAGE_RETURN SendTabNotifyMessage(LABEL_MSG* msg);

  UINT GetStyle() const { return m_uLabelStyle; }
  int ModifyStyle(UINT style);
  static BOOL IsStyleValid(UINT style);
  static BOOL IsStyle(UINT style, UINT bit) { return (style & bit) == bit; }
  BOOL IsHorz() const { return (m_uLabelStyle & (em_style_top | em_style_bottom)) && (m_uLabelStyle & em_style_horz); }
  BOOL IsVert() const { return (m_uLabelStyle & (em_style_left | em_style_right)) && (m_uLabelStyle & em_style_vert); }
  BOOL IsTopStyle() const { return (m_uLabelStyle & em_style_top) != 0; }
  BOOL IsBottomStyle() const { return (m_uLabelStyle & em_style_bottom) != 0; }
  BOOL IsLeftStyle() const { return (m_uLabelStyle & em_style_left) != 0; }
  BOOL IsRightStyle() const { return (m_uLabelStyle & em_style_right) != 0; }
  BOOL IsStretch() const { return (m_uLabelStyle & em_style_stretch) != 0; }
  BOOL IsArrowValid() const { return (m_uLabelStyle & em_style_clip) == 0; }

  // Pages, under the lock. InsertPage: pos -1 appends, 0 to count inserts before; any other
  // position returns -1 and inserts nothing.
  int InsertPage(CTabPage* page, int pos);
  void DeletePage(int index);
  CTabPage* SplitPage(int index);
  int GetPageCount();
  CTabPage* GetPage(int index);
  CTabPage* GetSelPage() const { return m_pSelPage; }
  int GetSelPageIndex();
  CTabPage* GetHoverPage() const { return m_pHoverPage; }
  void SetSelPage(CTabPage* page, BOOL notify);
  void SetSelPage(int index, BOOL notify);
  void ShowPage(CTabPage* page);
  void Update() { RecalcRect(nullptr); }
  void RecalcRect(const RECT* rect);
  void MovePage(int delta);
  void GetShowPageRect(CRect& out);
  void GetLabelSize(CSize& size);
  void Clear();

  CPageArrow* GetArrow(int index);
  CPageArrow* GetArrow(CPoint point);
  BOOL IsShowArrow() const;
  // Called in stretch mode when the mouse enters a tab drawn shorter than it wishes.
  void ShowTips(const char*) {}

  int GetPageHeight() const { return m_nPageHeight; }
  void SetPageHeight(int h) { m_nPageHeight = h; }
  int GetMinPageWidth() const { return m_nMinPageWidth; }
  void SetMinPageWidth(int w) { m_nMinPageWidth = w; }
  int GetFixedPageWidth() const { return m_nFixedPageWidth; }
  void SetFixedPageWidth(int w) { m_nFixedPageWidth = w; }
  int GetArrowWidth() const { return m_nArrowWidth; }
  void SetArrowWidth(int w) { m_nArrowWidth = w; }
  int GetLeadGap() const { return m_nLeadGap; }
  int GetScrollOffset() const { return m_nScrollOffset; }
  int GetTextOffset() const { return 5; }
  const CColorProperty* GetBackColor() const { return m_pBackColor; }
  const CColorProperty* GetFrameColor() const { return m_pFrameColor; }

 protected:
  int SetStyle(UINT style);
  CTabPage* GetPage(CPoint point);
  void ShowArrow(BOOL show);
  // The tab under the point inside the visible band.
  CTabPage* GetBandPage(CPoint point);
  // Index of the first page whose tab.xml item record has the id; -1 when none.
  int GetItemPageIndex(int id);

  const CColorProperty* m_pBackColor;
  const CColorProperty* m_pFrameColor;
  const CColorProperty* m_pArrowBackColor;
  const CColorProperty* m_pArrowColor;
  const CColorProperty* m_pDisableArrowColor;
  std::vector<CTabElementBase*> m_pages;
  std::vector<CTabElementBase*> m_arrows;
  CTabPage* m_pSelPage = nullptr;
  CTabPage* m_pHoverPage = nullptr;
  int m_nLeadGap = 3;
  int m_nScrollOffset = 10;
  int m_nPageHeight = 20;
  int m_nMinPageWidth = 10;
  int m_nFixedPageWidth = 100;
  int m_nArrowWidth = 15;
  UINT m_uLabelStyle = 0;
  ITabEvent* m_pSink = nullptr;
  HWND m_hNotifyWnd = nullptr;
  BOOL m_bInit = FALSE;
  CLockSection m_lock;

 private:
  friend class CPageArrow;
  CLabel(const CLabel&) = delete;
  CLabel& operator=(const CLabel&) = delete;
  BOOL m_bArrowShown = FALSE;
};

class ZYCONTROLS_API ITabEvent {
 public:
  virtual CLabel::E_MESSAGE_RETURN DoTabNotify(CLabel* strip, LABEL_MSG* msg) = 0;

 protected:
  ~ITabEvent() = default;
};

class ZYCONTROLS_API CTextLabel : public CLabel {
 public:
  CTextLabel();
  void DrawTabPage(CDC* pDC) override;

  // Builds the tabs of a tab.xml look; a missing look leaves the strip empty and uninitialised.
  void Init(E_LABEL_INDEX look, HWND notify, ITabEvent* sink, int selected);
  int GetPageIndex(int id) { return GetItemPageIndex(id); }
  int GetPageIndex(const CString& name);
  void SetSelPageEx(const CString& name, BOOL notify);

  const CFontProperty* GetFont() const { return m_pFont; }
  COLORREF ItemHighBackColor() const;
  COLORREF ItemSelBackColor() const;
  COLORREF ItemTextColor() const;
  COLORREF ItemSelTextColor() const;
  const CColorProperty* GetItemBackColor() const { return m_pItemBackColor; }

 protected:
  // The item look a strip of a derived class gives itself, in place of the constructor's or
  // the tab.xml record's.
  void SetItemFont(const CFontProperty* font) { m_pFont = font; }
  void SetItemTextColor(const CColorProperty* c) { m_pItemTextColor = c; }
  void SetItemBackColor(const CColorProperty* c) { m_pItemBackColor = c; }  // kept, not drawn
  void SetItemHighBackColor(const CColorProperty* c) { m_pItemHighBackColor = c; }
  void SetItemSelBackColor(const CColorProperty* c) { m_pItemSelBackColor = c; }

 private:
  const CFontProperty* m_pFont;
  const CColorProperty* m_pItemBackColor;
  const CColorProperty* m_pItemHighBackColor;
  const CColorProperty* m_pItemSelBackColor;
  const CColorProperty* m_pItemTextColor;
  const CColorProperty* m_pItemSelTextColor;
};

class ZYCONTROLS_API CImgLabel : public CLabel {
 public:
  CImgLabel() = default;
  void Init(E_LABEL_INDEX look, HWND notify, ITabEvent* sink, int selected);
  int GetPageIndex(int id) { return GetItemPageIndex(id); }
  E_LABEL_INDEX GetLabelIndex() const { return m_nLabelIndex; }

 private:
  E_LABEL_INDEX m_nLabelIndex = -1;
};

}  // namespace ZYNS
