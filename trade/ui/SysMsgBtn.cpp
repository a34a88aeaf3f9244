/*
 * Keeps the total and unread counts and shows them in a titled tips window. SetNum stores both,
 * rebuilds the text, refreshes the tip and redraws the button. The window is created on first need
 * through GetTipInfoWnd, which the title, image and tip paths all use.
 */
#include "SysMsgBtn.h"

#include <cstdio>

namespace ZYNS {

CSysMsgBtn::CSysMsgBtn() = default;

// The window is shared only if it already exists; copies taken before that each create their own.
CSysMsgBtn::CSysMsgBtn(const CSysMsgBtn& other)
    : CCornerButton(other), m_pTipsWnd(other.m_pTipsWnd), m_nTotal(other.m_nTotal), m_nUnread(other.m_nUnread) {}

CSysMsgBtn& CSysMsgBtn::operator=(const CSysMsgBtn& other) {
  if (this == &other) return *this;
  CCornerButton::operator=(other);
  m_pTipsWnd = other.m_pTipsWnd;
  m_nTotal = other.m_nTotal;
  m_nUnread = other.m_nUnread;
  return *this;
}

CSysMsgBtn::~CSysMsgBtn() {
  DelayTips(FALSE);
  DestroyTipInfoWnd();
}

void CSysMsgBtn::SetNum(int total, int unread) {
  m_nTotal = total;
  m_nUnread = unread;
  UpdateTipsInfo();
  Refresh(nullptr);
}

void CSysMsgBtn::UpdateTipsInfo() {
  char text[128];
  snprintf(text, sizeof text, "未读消息：%d\n全部消息：%d", m_nUnread, m_nTotal);
  SetTipsText(text);
  ShowTips(em_refresh_tips);
}

void CSysMsgBtn::SetTitle(const char* title) { GetTipInfoWnd()->SetTitleText(title); }

void CSysMsgBtn::SetTipsGdi(const CImageProperty* image) { GetTipInfoWnd()->SetGdi(image); }

void CSysMsgBtn::InitTipInfoWnd() {
  if (m_pTipsWnd) return;
  // The last owner runs Destroy before the delete, so the window goes before its object.
  m_pTipsWnd.reset(new CTitleTipsWnd, [](CTitleTipsWnd* w) {
    w->Destroy();
    delete w;
  });
  m_pTipsWnd->Create();
  m_pTipsWnd->SetTitleText("系统消息");
}

CTitleTipsWnd* CSysMsgBtn::GetTipInfoWnd() {
  InitTipInfoWnd();
  return m_pTipsWnd.get();
}

// This copy lets go; the window goes when no other copy holds it.
void CSysMsgBtn::DestroyTipInfoWnd() { m_pTipsWnd.reset(); }

void CSysMsgBtn::DoShowTips(TIPS_INFO& info) {
  // The base runs first, so the values set below replace whatever it put in those fields.
  CCornerButton::DoShowTips(info);
  CRect rc;
  GetRectEx(rc);
  info.anchor = rc;
  info.offset = CSize(-10, 10);
  info.style = 1;
  info.tips_wnd = GetTipInfoWnd();
}

}  // namespace ZYNS
