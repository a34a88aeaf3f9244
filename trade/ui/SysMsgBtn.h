// The title bar's system-message button: a corner-mark image button whose red mark shows
// while there are unread messages, with a titled tips window of the counts. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>

#include "PrimitiveButton.h"
#include "TipsWnd.h"
#include "ZYTradeDef.h"

namespace ZYNS {

class ZYTRADE_API CSysMsgBtn : public CCornerButton {
 public:
  CSysMsgBtn();
  // Copies share the tips window; it is destroyed with the last copy that holds it.
  CSysMsgBtn(const CSysMsgBtn& other);
  CSysMsgBtn& operator=(const CSysMsgBtn& other);
  ~CSysMsgBtn() override;

  // Stores the counts, refreshes the tip text and redraws (the mark follows unread).
  void SetNum(int total, int unread);
  // "未读消息：%d\n全部消息：%d"; a showing tip changes its text in place.
  void UpdateTipsInfo();
  void SetTitle(const char* title);
  void SetTipsGdi(const CImageProperty* image);
  int GetTotal() const { return m_nTotal; }
  int GetUnread() const { return m_nUnread; }
  CTitleTipsWnd* GetTipInfoWnd() override;

 protected:
  BOOL IsShowCorner() override { return m_nUnread > 0; }
  void DoShowTips(TIPS_INFO& info) override;
  void InitTipInfoWnd();
  void DestroyTipInfoWnd();

 private:
  std::shared_ptr<CTitleTipsWnd> m_pTipsWnd;
  int m_nTotal = 0;
  int m_nUnread = 0;
};

}  // namespace ZYNS
