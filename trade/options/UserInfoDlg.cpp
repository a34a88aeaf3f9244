/*
 * Paints the customer's bank account and branch as label and value rows, without child controls.
 * OnInitDialog loads five labels, and OnPaint has DrawRows lay out and draw into a memory bitmap
 * that is then copied to the window. Two rows are drawn, yet the value column is placed by the
 * widest of the five labels. Until the labels are loaded, DrawRows draws nothing and returns an
 * empty list.
 */
#include "UserInfoDlg.h"

#include <plat/winuser_dlg.h>

#include "GDIMgr.h"
#include "MDC.h"
#include "TradeContext.h"
#include "UISettingMgr.h"
#include "UiKit.h"

namespace {

// Null if the theme has no such font entry; DrawRows then keeps the font already selected in the
// DC.
HFONT ThemeFont() {
  const ZYNS::CFontProperty* fp = ZYNS::gdi_mgr.GetFontProperty(0);
  return fp ? fp->GetFont() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUserInfoDlg, ZYNS::CBaseDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CUserInfoDlg::CUserInfoDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_notify) {
  trade_ui::AddTemplateOnce(IDD, [] {
    return plat::DialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 277, 156, "客户信息", 9, "宋体");
  });
}

BOOL CUserInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_strBankAccount.clear();
  // The order matters: DrawRows picks its labels by position, 1 for the bank account and 4 for the
  // agent. The second text is used when the language file has no entry for the key.
  const std::pair<const char*, const char*> keys[] = {{"TradeCode", "交易编码"},
                                                      {"BankNO", "银行帐号"},
                                                      {"Customer", "客户名称"},
                                                      {"AccountState", "账户状态"},
                                                      {"Agent", "所属代理机构"}};
  const std::string file = ZYNS::ui_setting_mgr.GetLanguageFile();
  m_labels.clear();
  for (const auto& k : keys) {
    char buf[256] = {};
    GetPrivateProfileStringA("UserInfo", k.first, "", buf, sizeof buf, file.c_str());
    m_labels.push_back(buf[0] ? buf : k.second);
  }
  return TRUE;
}

int CUserInfoDlg::LabelColumnWidth(HDC dc) const {
  int widest = 0;
  for (const std::string& l : m_labels) {
    SIZE s{};
    ::GetTextExtentPoint32A(dc, l.c_str(), static_cast<int>(l.size()), &s);
    widest = std::max(widest, static_cast<int>(s.cx));
  }
  return widest;
}

std::vector<CUserInfoDlg::Row> CUserInfoDlg::DrawRows(HDC dc, const RECT& client) const {
  std::vector<Row> rows;
  if (m_labels.size() < 5) return rows;
  HGDIOBJ oldFont = nullptr;
  if (HFONT f = ThemeFont()) oldFont = ::SelectObject(dc, f);
  const int w = LabelColumnWidth(dc);
  const int x = client.left + 40;
  int y = client.top + 20;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, GetThemeColor(1, RGB(0, 0, 0)));
  auto row = [&](const std::string& label, const std::string& value) {
    SIZE ls{};
    ::GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &ls);
    ::TextOutA(dc, x, y, label.c_str(), static_cast<int>(label.size()));
    // With a client width of 400, a widest label of 60 and a text height of 12, the value runs
    // from 40 + 60 + 20 = 120 to 380. The first row starts at y = 20; if it stays one line high,
    // the next starts at 20 + 12 + 20 = 52.
    RECT r{x + w + 20, y, client.right - 20, y + ls.cy};
    const UINT flags = DT_WORDBREAK | DT_EDITCONTROL | DT_LEFT;
    if (!value.empty()) ::DrawTextA(dc, value.c_str(), static_cast<int>(value.size()), &r, flags | DT_CALCRECT);
    // The measuring pass may move the right edge, so it is brought back between the column's start
    // and the right margin. An empty value is not measured and keeps the label's height.
    r.right = std::min<LONG>(std::max<LONG>(r.right, x + w + 20), client.right - 20);
    if (r.bottom - r.top < ls.cy) r.bottom = r.top + ls.cy;
    RECT draw = r;
    ::DrawTextA(dc, value.c_str(), static_cast<int>(value.size()), &draw, flags);
    rows.push_back({POINT{x, y}, r});
    y += (r.bottom - r.top) + kRowSpace;
  };
  row(m_labels[1], m_strBankAccount);
  row(m_labels[4], gTradeContext.GetBranchName());
  if (oldFont) ::SelectObject(dc, oldFont);
  return rows;
}

void CUserInfoDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  {
    CRect client;
    GetClientRect(&client);
    // Drawing off screen and copying once avoids flicker. The inner block ends the bitmap's life
    // before EndPaint releases dc.
    ZYNS::CMDC mem(m_hWnd, client.Width(), client.Height());
    mem.FillSolidMemDC(GetThemeColor(0, RGB(255, 255, 255)));
    DrawRows(mem.GetDC(), client);
    mem.BitBlt(dc, m_hWnd);
  }
  ::EndPaint(m_hWnd, &ps);
}
