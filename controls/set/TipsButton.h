// Windowless buttons with tips windows of their own (a title bubble, a picture bubble),
// the text link, and a title tips window hosting a child window as its content. UI thread.
#pragma once
#include <windows.h>

#include "PrimitiveButton.h"
#include "TipsWnd.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CImageProperty;

// An image button whose hover tips show in its own title tips window (made on first use),
// anchored at the button with offset (-10, 10).
class ZYCONTROLS_API CTipsButton : public CImageButton {
 public:
  CTipsButton();
  // Destroys its tips window before the image button goes.
  ~CTipsButton() override;
  CTipsButton(const CTipsButton&) = delete;
  CTipsButton& operator=(const CTipsButton&) = delete;

  CTipsWndBase* GetTipInfoWnd() override;
  void SetTitle(const char* title);
  // The title band's picture and look.
  void SetTipsGdi(const CImageProperty* image);
  // Gives the tips window the current text, style, offset and anchor; keeps its visibility.
  void UpdateTipsInfo() { ShowTips(em_refresh_tips); }
  void DoShowTips(TIPS_INFO& info) override;

 protected:
  CTitleTipsWnd* m_pTipsWnd = nullptr;
};

// A tips button whose tips window (made at construction) shows a picture, even without
// tips text.
class ZYCONTROLS_API CPicTipsButton : public CTipsButton {
 public:
  CPicTipsButton();
  ~CPicTipsButton() override;

  CTipsWndBase* GetTipInfoWnd() override;
  void SetPicture(const CImageProperty* image);
  void DoShowTips(TIPS_INFO& info) override;

 protected:
  CPictureTipsWnd* m_pPicTipsWnd = nullptr;
};

// A text button drawn as plain text (single line, vertically centred, left), margins 5 and
// 0. It reports its click when pressed; the release reports nothing.
class ZYCONTROLS_API CLinkButton : public CTextButton {
 public:
  CLinkButton();
  // The caption's extent in the caption font (when set), plus the margins.
  void RecalcSize(CSize& size);
  int DoRecalcSize(CSize& size) override {
    RecalcSize(size);
    return TRUE;
  }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  // The caption alone in the rectangle; the drawing path does not call it.
  virtual void DoPaint(CDC* pDC, const CRect& rect);
};

// A title tips window whose content is a child window of the caller's (not owned).
class ZYCONTROLS_API CClientTipsWnd : public CTitleTipsWnd {
 public:
  // Reparents a window to the tips window (which must exist).
  void SetClient(HWND client);
  HWND GetClient() const { return m_hClient; }
  // Without a client, as a title tips window; with one, adds the client's size.
  int ReContentSize(CSize& size) override;
  // Moves the client into the content rectangle and shows it.
  void DoUpdateRect() override;

 protected:
  HWND m_hClient = nullptr;
};

}  // namespace ZYNS
