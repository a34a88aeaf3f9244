// The data box beside a chart: label and value texts under a title strip, shown in a small
// floating no-activate window that the user drags by the strip; its place is kept in the theme.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include <vector>

#include "BasicPrimitive.h"
#include "ChartPrimitives.h"
#include "PrimitiveHandle.h"
#include "Window.h"
#include "ZYQuoteDef.h"

namespace ZYNS {
class CPopWndRectInfo;
}

class ZYQUOTE_API CDataBox : public ZYNS::CPrimitive {
 public:
  ~CDataBox() override;
  void Clear() override;
  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  int DoNcHitTestMessage(CPoint point, LRESULT* result) override;

  ZYNS::CText* AddLabel(const char* text);
  CPriceText* AddPriceText();
  void CalcSize(CSize& size);
  CRect GetTitleRect() const;
  int GetTextCount() const { return (int)m_texts.size(); }
  ZYNS::CText* GetTextAt(int i) const { return (i >= 0 && i < (int)m_texts.size()) ? m_texts[i] : nullptr; }

 private:
  void DeleteTexts();
  bool InTitle(CPoint screen) const;

  std::vector<ZYNS::CText*> m_texts;
  ZYNS::CMargin m_margin{10, 6, 10, 6};
  int m_nBackColor = 119;
  int m_nFrameColor = 120;
  int m_nTitleHeight = 13;
};

class ZYQUOTE_API CBoxInfoWnd : public ZYNS::CWindow, public ZYNS::CPrimitiveHandle {
 public:
  CBoxInfoWnd();
  ~CBoxInfoWnd() override;

  const char* GetClassNameA() override { return "CBoxInfoWnd"; }
  LRESULT DoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DoPaint(HDC hdc) override;
  void DoCreate() override;
  void DoDestroy() override;
  HWND GetWnd() override { return m_hWnd; }

  void SetNotifyWnd(HWND hwnd) { m_hNotifyWnd = hwnd; }
  CDataBox* GetDataBox() const { return m_pDataBox; }
  void SetSize(const CSize& size) {
    m_nWidth = size.cx;
    m_nHeight = size.cy;
  }
  BOOL IsVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
  // Screen coordinates; the saved place, once there is one, wins over x and y.
  void ShowBox(BOOL show, int x, int y);

 private:
  CDataBox* m_pDataBox = nullptr;
  ZYNS::CPopWndRectInfo* m_pRectInfo = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  HWND m_hNotifyWnd = nullptr;
  bool m_bPlacing = false;
};
