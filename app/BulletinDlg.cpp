#include "BulletinDlg.h"

#include <plat/winuser_dlg.h>

#include <string>

#include "BulletinMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LayoutCfgInfo.h"
#include "ListCfgMgr.h"
#include "NormListView.h"
#include "PrimitiveButton.h"
#include "UISettingMgr.h"

namespace {
const ZYNS::CColorProperty* Color(int id) { return ZYNS::gdi_mgr.GetColorProperty(id); }

// The whole file, or false when it cannot be opened.
bool ReadWhole(const char* path, std::string& out) {
  HANDLE f = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char chunk[4096];
  DWORD n = 0;
  while (::ReadFile(f, chunk, sizeof chunk, &n, nullptr) && n > 0) out.append(chunk, n);
  ::CloseHandle(f);
  return true;
}

// Written to path.tmp, then renamed over path; false when either step failed.
bool WriteWhole(const CString& path, const CString& text) {
  const CString tmp = path + ".tmp";
  HANDLE f = ::CreateFileA(tmp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD len = static_cast<DWORD>(text.GetLength());
  const bool ok = (len == 0 || ::WriteFile(f, text.GetString(), len, &written, nullptr)) && written == len;
  ::CloseHandle(f);
  if (ok && ::MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING)) return true;
  ::DeleteFileA(tmp);
  return false;
}
}  // namespace

// CClientBaseDlg ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CClientBaseDlg, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

const CRect& CClientBaseDlg::DoGetRect() {
  if (::IsWindow(m_hWnd)) GetClientRect(&m_rcClient);
  return m_rcClient;
}

void CClientBaseDlg::DoSetRect(const CRect& rect) {
  if (::IsWindow(m_hWnd)) SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  SetRect(rect);
}

int CClientBaseDlg::DoRecalcSize(CSize& size) {
  CRect rc(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&rc);
  size = CSize(rc.Width(), rc.Height());
  return 1;
}

int CClientBaseDlg::DoIsShow() { return ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd) ? 1 : 0; }

void CClientBaseDlg::UpdateRect() {
  if (!m_pLayout) return;
  m_pLayout->ReLayout();
  Invalidate(FALSE);
}

void CClientBaseDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  CRect rc;
  GetClientRect(&rc);
  SetRect(rc);
  UpdateRect();
}

void CClientBaseDlg::OnPaint() {
  CPaintDC dc(this);
  ZYNS::CPrimitiveDC mdc(m_hWnd);
  DrawView(mdc.GetDcPtr());
  mdc.BitBlt(dc.GetSafeHdc(), m_hWnd);
}

// CBulletinDlg --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBulletinDlg, CClientBaseDlg)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(::button_click, OnButtonClick)
END_MESSAGE_MAP()

void CBulletinDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 413,
                           253, "会员公告", 9, "宋体");
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CBulletinDlg::CBulletinDlg(CWnd* parent, CBulletinMgr* mgr, int mode)
    : CClientBaseDlg(IDD, parent), m_pMgr(mgr), m_nMode(mode) {
  RegisterTemplate();
}

CBulletinDlg::~CBulletinDlg() {
  if (m_pListView) m_pListView->Delete();
  m_pListView = nullptr;
}

BOOL CBulletinDlg::OnInitDialog() {
  CClientBaseDlg::OnInitDialog();
  InitElements();
  SendMessage(WM_SIZE, 0, 0);
  FillList();
  return TRUE;
}

void CBulletinDlg::InitElements() {
  SetOwnerWnd(m_hWnd);
  m_pLayout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout);
  if (!m_pLayout) return;
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(-1)) item->Init(this);
  auto button = [this](int id, const char* caption) {
    auto* b = new ZYNS::CTextButton;
    b->SetParent(static_cast<ZYNS::CPrimitive*>(this));
    b->SetId(id);
    b->SetText(caption);
    b->SetBackColor(Color(101), Color(102), Color(103), Color(8));
    b->SetFrameColor(Color(104), Color(104), Color(104), Color(104));
    b->SetTextColor(Color(100), Color(100), Color(100), Color(100));
    b->SetFont(ZYNS::gdi_mgr.GetFontProperty(0));
    if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(id)) item->Init(b);
  };
  button(BTN_QUERY, "查询公告");
  button(BTN_VIEW, "查看详情");
  if (m_pListView) m_pListView->Delete();
  m_pListView = new ZYNS::CNormListView(m_hWnd, this);
  m_pListView->SetParent(static_cast<ZYNS::CPrimitive*>(this));
  m_pListView->InitData(ZYNS::list_mgr.GetListCfg(kListCfg));
  if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(2)) item->Init(m_pListView);
}

void CBulletinDlg::FillList() {
  ZYNS::CListCanvas* list = m_pListView ? m_pListView->GetListVas() : nullptr;
  if (!list || !m_pMgr) return;
  list->DeleteAllRow();
  const st_bulletin_list_rsp& rsp = m_pMgr->GetListRsp();
  for (int r = 0; r < rsp.rows.GetRowCount(); ++r) {
    const CString id = bulletin::Normalise(rsp.rows.GetValue(r, "id"));
    const bool unread = m_pMgr->GetUnread().FindIndex(id) >= 0;
    if (m_nMode == MODE_UNREAD && !unread) continue;
    if (!list->InsertItem(-1, m_nNextRowKey++)) continue;
    const int row = list->GetRowCount() - 1;
    list->SetItemText(0, row, id);
    list->SetItemText(1, row, rsp.rows.GetValue(r, "pubtime"));
    list->SetItemText(2, row, rsp.rows.GetValue(r, "title"));
    list->SetItemText(3, row, unread ? "未读" : "已读");
  }
  m_pListView->UpdateRect();
  m_pListView->Refresh();
}

void CBulletinDlg::DoListDblclkRow(ZYNS::CListCanvas*, int row) { OpenRow(row); }

void CBulletinDlg::OpenRow(int row) {
  ZYNS::CListCanvas* list = m_pListView ? m_pListView->GetListVas() : nullptr;
  ZYNS::CCell* cell = list ? list->GetCell(0, row) : nullptr;
  if (!cell) return;
  st_bulletin_detail_req req;
  req.id = cell->GetText().c_str();
  st_bulletin_detail rsp;
  if (bulletin::QueryDetail(req, rsp) != 0) {
    CString text;
    text.Format("查询公告详情失败[err:%s]", rsp.code.GetString());
    AfxMessageBox(text, MB_OK);
    return;
  }
  const CString id = req.id;
  {
    CBulletinContentDlg content(nullptr);
    content.m_strTitle = rsp.title;
    content.m_strDate = rsp.pubtime;
    content.m_strContent = rsp.content;
    content.DoModal();
  }
  if (!m_pMgr || !m_pMgr->MarkRead(id)) return;
  list->SetItemText(3, row, "已读");
  if (m_nMode == MODE_UNREAD) list->DeleteRow(row);
  m_pListView->UpdateRect();
  m_pListView->Refresh();
}

void CBulletinDlg::OnQuery() {
  m_nMode = MODE_ALL;
  if (m_pMgr && m_pMgr->QueryBulletins(true)) FillList();
}

void CBulletinDlg::OnView() {
  ZYNS::CListCanvas* list = m_pListView ? m_pListView->GetListVas() : nullptr;
  const int row = list ? list->GetSelRow() : -1;
  if (row < 0) {
    ::MessageBoxA(m_hWnd, "请选择要查看的公告", "提示", MB_OK);
    return;
  }
  OpenRow(row);
}

LRESULT CBulletinDlg::OnButtonClick(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != 0) return 0;
  if (LOWORD(wParam) == BTN_QUERY) OnQuery();
  else if (LOWORD(wParam) == BTN_VIEW) OnView();
  return 0;
}

void CBulletinDlg::OnDestroy() {
  CClientBaseDlg::OnDestroy();
  if (m_pMgr) m_pMgr->SaveReadList();
}

LRESULT CBulletinDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return CClientBaseDlg::WindowProc(message, wParam, lParam);
  LRESULT result = 0;
  if (HandMouseMessage(message, wParam, lParam, &result)) return CClientBaseDlg::WindowProc(message, wParam, lParam);
  if (HandOtherMessage(message, wParam, lParam, &result)) return 1;
  return CClientBaseDlg::WindowProc(message, wParam, lParam);
}

BOOL CBulletinDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    LRESULT result = 0;
    if (HandKeysMessage(msg->message, msg->wParam, msg->lParam, &result)) return TRUE;
  }
  return CClientBaseDlg::PreTranslateMessage(msg);
}

// CBulletinContentDlg -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBulletinContentDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CBulletinContentDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 466,
                           346, "公告详情", 9, "宋体");
    plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CBulletinContentDlg::CBulletinContentDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterTemplate(); }

CString CBulletinContentDlg::PagePath() {
  CString path;
  path.Format("%s%s.html", ZYNS::ui_setting_mgr.GetTempPathA().c_str(), "bulletin");
  return path;
}

CString CBulletinContentDlg::FillTemplate(const CString& tmpl, const CString& title, const CString& date,
                                          const CString& content) {
  CString page = tmpl;
  page.Replace("%title%", title);
  page.Replace("%date%", date);
  page.Replace("%content%", content);
  return page;
}

BOOL CBulletinContentDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect rc;
  GetClientRect(&rc);
  m_explorer.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rc, this, IDC_EXPLORER);
  BuildPage();
  return TRUE;
}

bool CBulletinContentDlg::BuildPage() {
  CString tmpl_path;
  tmpl_path.Format("%s%s", ZYNS::ui_setting_mgr.GetSettingPath().c_str(), "bulletin_template.dat");
  std::string tmpl;
  if (!ReadWhole(tmpl_path, tmpl)) {
    AfxMessageBox("打开公告详情模板失败!", MB_OK);
    return false;
  }
  const CString page_path = PagePath();
  if (!WriteWhole(page_path, FillTemplate(CString(tmpl.c_str()), m_strTitle, m_strDate, m_strContent))) {
    AfxMessageBox("打开公告详情失败!", MB_OK);
    return false;
  }
  VARIANT none;
  ::VariantInit(&none);
  m_explorer.Navigate(page_path, &none, &none, &none, &none);
  return true;
}

void CBulletinContentDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (::IsWindow(m_explorer.m_hWnd)) m_explorer.MoveWindow(0, 0, cx, cy, FALSE);
}
