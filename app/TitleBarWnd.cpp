#include "TitleBarWnd.h"

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "KWTRDlg.h"
#include "LayoutCfgInfo.h"
#include "MenuBar.h"
#include "MenuMgr.h"
#include "PrimitiveButton.h"
#include "TradeImports.h"
#include "protocol/GlobalMsg.h"
#include "protocol/TradeModule.h"
#include "data/TipsHandler.h"
#include "scribex.h"
#include "ui/SysMsgBtn.h"

namespace {

constexpr int kMenuFiles = 5;
constexpr int kMenuBarItem = 2;
constexpr int kStyleMenuId = 0;
constexpr int kStyleMenuDrop = 10;  // pixels below the style button

struct ImageButtonRow {
  int id;
  int item;
  int image;
  const char* tips;
};
// In the order they are built.
const ImageButtonRow kImageButtons[] = {
    {CTitleBarWnd::IDE_MIN, 6, 2, "最小化"},   {CTitleBarWnd::IDE_MAX, 4, 1, "最大化"},
    {CTitleBarWnd::IDE_RESTORE, 5, 3, "恢复"}, {CTitleBarWnd::IDE_CLOSE, 3, 0, "关闭"},
    {CTitleBarWnd::IDE_STYLE, 7, 4, "改变显示风格"},
};
constexpr int kLogoItem = 0, kLogoImage = 16;
constexpr int kProductItem = 1, kProductFont = 1, kProductColor = 2;
constexpr int kSysMsgItem = 8, kSysMsgIcon = 44, kSysMsgTips = 54;
constexpr int kAppItem = 10, kAppImage = 71;
constexpr int kAppTipsKind = 1;  // app download

void Bind(ZYNS::CLayoutCfgInfo* layout, int item, ZYNS::ILayoutInterface* element) {
  if (ZYNS::CLayoutItemInfo* it = layout->GetItem(item)) it->Init(element);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTitleBarWnd, CBaseWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(global_msg::open_trade, OnOpenTrade)
ON_REGISTERED_MESSAGE(global_msg::update_tips, OnUpdateTips)
ON_REGISTERED_MESSAGE(button_click, OnButtonClick)
ON_MESSAGE(WM_USER + 1, OnReLogin)
ON_MESSAGE(WM_USER + 2, OnPageSwitched)
END_MESSAGE_MAP()

CTitleBarWnd::~CTitleBarWnd() {
  // the layout now in use (a theme change reads a new one)
  if (ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout)) layout->Reset();
}

ZYNS::CSysMsgBtn* CTitleBarWnd::GetSysMsgBtn() const { return dynamic_cast<ZYNS::CSysMsgBtn*>(GetElement(IDE_SYSMSG)); }

HWND CTitleBarWnd::MainWnd() const {
  HWND main = GetMainWindow();
  return ::IsWindow(main) ? main : ::GetParent(m_hWnd);
}

CString CTitleBarWnd::TradeMenuText() {
  ZYNS::CMenuEx* root = ZYNS::menu_mgr.GetMenu(static_cast<ZYNS::E_MENU_CFG_FILENAME>(kTradeMenuFile));
  auto* first = root ? dynamic_cast<ZYNS::CMenuItem*>(root->GetItem(0)) : nullptr;
  return first ? CString(first->GetText()) : CString();
}

// ---- building --------------------------------------------------------------------------------

int CTitleBarWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CBaseWnd::OnCreate(cs) == -1) return -1;
  SetOwnerWnd(m_hWnd);
  Build();
  return 0;
}

void CTitleBarWnd::Build() {
  if (!ZYNS::gdi_mgr.GetLayoutInfo(kLayout)) {
    SXL_LOG("sys", 1, "标题栏布局缺失,layout:%d", kLayout);
    return;
  }
  for (const ImageButtonRow& row : kImageButtons) {
    ZYNS::CImageButton* button = ZYNS::CImageButton::New();
    button->SetId(row.id);
    button->SetTipsText(row.tips);
    button->SetTipsStyle(1);
    button->SetParent(static_cast<ZYNS::CPrimitive*>(this));
  }
  auto* logo = new ZYNS::CPicture;
  logo->SetId(IDE_LOGO);
  logo->CPrimitive::ModifyStyle(0, 1);
  logo->SetParent(static_cast<ZYNS::CPrimitive*>(this));

  auto* product = new ZYNS::CText;
  product->SetId(IDE_PRODUCT);
  product->SetText("Kelvo");
  product->ModifyStyle(0, ZYNS::em_text_center | ZYNS::em_text_vcenter);
  product->SetParent(static_cast<ZYNS::CPrimitive*>(this));

  auto* sysmsg = new ZYNS::CSysMsgBtn;
  sysmsg->SetId(IDE_SYSMSG);
  sysmsg->SetTitle("系统消息");
  sysmsg->CPrimitive::ModifyStyle(1 | 4, 0);
  sysmsg->SetShow(FALSE);
  sysmsg->SetParent(static_cast<ZYNS::CPrimitive*>(this));

  auto* app = new ZYNS::CPicture;
  app->SetId(IDE_APP);
  app->CPrimitive::ModifyStyle(0, 1);
  app->SetParent(static_cast<ZYNS::CPrimitive*>(this));

  BuildMenuBar();
  m_bBuilt = true;
  ApplyTheme();
  sysmsg->UpdateTipsInfo();
  UpdateMaxRestore();
  MsgSubscribe(global_msg::open_trade, m_hWnd);
  MsgSubscribe(global_msg::update_tips, m_hWnd);
}

ZYNS::CLayoutCfgInfo* CTitleBarWnd::CurrentLayout() {
  ZYNS::CLayoutCfgInfo* layout = m_bBuilt ? ZYNS::gdi_mgr.GetLayoutInfo(kLayout) : nullptr;
  ZYNS::CLayoutItemInfo* bar = layout ? layout->GetItem(-1) : nullptr;
  if (bar && !bar->HasElement()) ApplyTheme();  // read again since the bar was bound
  return layout;
}

void CTitleBarWnd::ApplyTheme() {
  ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout);
  if (!layout) return;
  Bind(layout, -1, this);
  for (const ImageButtonRow& row : kImageButtons)
    if (auto* button = dynamic_cast<ZYNS::CImageButton*>(GetElement(row.id))) {
      button->SetIcon(ZYNS::gdi_mgr.GetImageProperty(row.image));
      Bind(layout, row.item, button);
    }
  if (auto* logo = dynamic_cast<ZYNS::CPicture*>(GetElement(IDE_LOGO))) {
    logo->SetImage(ZYNS::gdi_mgr.GetImageProperty(kLogoImage));
    Bind(layout, kLogoItem, logo);
  }
  if (auto* product = dynamic_cast<ZYNS::CText*>(GetElement(IDE_PRODUCT))) {
    product->SetFont(ZYNS::gdi_mgr.GetFontProperty(kProductFont));
    product->SetColor(ZYNS::gdi_mgr.GetColorProperty(kProductColor));
    Bind(layout, kProductItem, product);
  }
  if (ZYNS::CSysMsgBtn* sysmsg = GetSysMsgBtn()) {
    sysmsg->SetIcon(ZYNS::gdi_mgr.GetImageProperty(kSysMsgIcon));
    sysmsg->SetTipsGdi(ZYNS::gdi_mgr.GetImageProperty(kSysMsgTips));
    Bind(layout, kSysMsgItem, sysmsg);
  }
  if (auto* app = dynamic_cast<ZYNS::CPicture*>(GetElement(IDE_APP))) {
    app->SetImage(ZYNS::gdi_mgr.GetImageProperty(kAppImage));
    Bind(layout, kAppItem, app);
  }
  if (m_pMenuBar) Bind(layout, kMenuBarItem, m_pMenuBar);
}

void CTitleBarWnd::OnStyleChanged() {
  // the theme's records were read again: every element takes the new ones
  if (m_bBuilt) {
    ApplyTheme();
    Layout();
  }
  CBaseWnd::OnStyleChanged();
}

void CTitleBarWnd::BuildMenuBar() {
  m_pMenuBar = ZYNS::CMenuBar::CreateObject();
  m_pMenuBar->SetParent(static_cast<ZYNS::CPrimitive*>(this));
  m_pMenuBar->SetOwner(m_hWnd, m_pMenuBar->GetOffset());
  m_pMenuBar->Create(nullptr, MainWnd(), TRUE, FALSE);
  for (int file = 0; file < kMenuFiles; ++file) {
    ZYNS::CMenuEx* root = ZYNS::menu_mgr.GetMenu(static_cast<ZYNS::E_MENU_CFG_FILENAME>(file));
    auto* first = root ? dynamic_cast<ZYNS::CMenuItem*>(root->GetItem(0)) : nullptr;
    if (!first) continue;
    ZYNS::CMenuBarItem* bar_item = ZYNS::CMenuBarItem::New(first->GetText());
    m_pMenuBar->InsertItem(bar_item, first, -1);
    if (file == kTradeMenuFile) bar_item->Disable(1);
  }
  m_pMenuBar->RecalcRect();
}

// ---- layout and painting ---------------------------------------------------------------------

void CTitleBarWnd::OnSize(UINT type, int cx, int cy) {
  CBaseWnd::OnSize(type, cx, cy);
  Layout();
}

void CTitleBarWnd::Layout() {
  CRect client;
  GetClientRect(&client);
  ZYNS::CLayoutCfgInfo* layout = client.IsRectEmpty() ? nullptr : CurrentLayout();
  if (!layout) return;
  SetRect(client);
  UpdateMaxRestore();
  layout->ReLayout();
  // the bar's captions start where its layout item puts it
  if (m_pMenuBar) m_pMenuBar->SetOffset(m_pMenuBar->CPrimitive::GetRect().TopLeft());
}

void CTitleBarWnd::UpdateMaxRestore() {
  const bool zoomed = ::IsZoomed(MainWnd()) != 0;
  if (ZYNS::CPrimitive* max = GetElement(IDE_MAX)) max->SetShow(!zoomed);
  if (ZYNS::CPrimitive* restore = GetElement(IDE_RESTORE)) restore->SetShow(zoomed);
}

void CTitleBarWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  // only what the update region covers is drawn (a hover repaints its buttons alone)
  CRect area;
  area.IntersectRect(&paint.m_ps.rcPaint, &client);
  ZYNS::CPrimitiveDC mdc(m_hWnd, area);
  CDC* dc = mdc.GetDcPtr();
  if (const ZYNS::CColorProperty* back = ZYNS::gdi_mgr.GetColorProperty(kBackColor))
    dc->FillSolidRect(&area, back->GetColor() & 0xFFFFFF);
  DrawView(dc, area);
  if (m_pMenuBar) {
    CRect bar, meet;
    m_pMenuBar->GetRect(bar);
    if (meet.IntersectRect(&bar, &area)) m_pMenuBar->Paint(dc->GetSafeHdc(), bar);
  }
  if (const ZYNS::CLineProperty* line = ZYNS::gdi_mgr.GetLineProperty(kBottomLine)) {
    POINT from{client.left, client.bottom - 1}, to{client.right, client.bottom - 1};
    ZYNS::DrawLine(dc->GetSafeHdc(), &from, &to, line->GetColor() & 0xFFFFFF);
  }
  mdc.BitBlt(paint.GetSafeHdc(), m_hWnd);
}

// ---- window procedure ------------------------------------------------------------------------

bool CTitleBarWnd::IsOwnPoint(const CPoint& point) {
  for (CListNode* n = get_first_child(); n; n = n->GetNext()) {
    ZYNS::CPrimitive* element = n->AsPrimitive();
    if (!element) continue;
    if (element == m_pMenuBar) {
      CRect bar;
      m_pMenuBar->GetRect(bar);
      if (bar.PtInRect(point)) return true;
      continue;
    }
    if (!element->IsShow() || !element->GetRect().PtInRect(point)) continue;
    if (element->GetId() == IDE_APP || dynamic_cast<ZYNS::CButtonBase*>(element)) return true;
  }
  return false;
}

LRESULT CTitleBarWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!HandMouseMessage(message, wParam, lParam, &result) && HandOtherMessage(message, wParam, lParam, &result))
    return result;
  if (message == WM_NCHITTEST) {
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const CPoint point(GET_X_LPARAM(lParam) - window.left, GET_Y_LPARAM(lParam) - window.top);
    if (!IsOwnPoint(point)) return HTTRANSPARENT;
  }
  return CBaseWnd::WindowProc(message, wParam, lParam);
}

void CTitleBarWnd::DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) {
  ZYNS::CPrimitiveHandle::DoChildMouseMessageNotify(child, message, point);
  if (!child || child->GetId() != IDE_APP || (message != WM_MOUSEHOVER && message != WM_MOUSELEAVE)) return;
  st_main_tips_info info;
  child->GetRectEx(info.anchor);
  info.kind = kAppTipsKind;
  info.show = message == WM_MOUSEHOVER ? 1 : 0;
  info.style = 1;
  ::SendMessageA(::GetParent(m_hWnd), CMainTipsHandle::sm_uMsgShowTipsInfo, reinterpret_cast<WPARAM>(&info), 0);
}

// ---- messages --------------------------------------------------------------------------------

LRESULT CTitleBarWnd::OnOpenTrade(WPARAM, LPARAM) {
  const CString text = TradeMenuText();
  for (int i = 0, n = m_pMenuBar ? m_pMenuBar->GetItemCount() : 0; i < n && !text.IsEmpty(); ++i) {
    ZYNS::CMenuBarItem* item = m_pMenuBar->GetItem(i);
    if (item->IsDisable() && text.CompareNoCase(item->GetText()) == 0) {
      item->Disable(0);
      break;
    }
  }
  if (ZYNS::CPrimitive* sysmsg = GetElement(IDE_SYSMSG)) sysmsg->SetShow(TRUE);
  Invalidate(FALSE);
  return 0;
}

void CTitleBarWnd::RefreshTipsCount() {
  ZYNS::CSysMsgBtn* button = GetSysMsgBtn();
  if (!button) return;
  int total = 0, unread = 0;
  GetTipsCount(&total, &unread);
  button->SetNum(total, unread);
}

LRESULT CTitleBarWnd::OnUpdateTips(WPARAM, LPARAM) {
  RefreshTipsCount();
  return 0;
}

LRESULT CTitleBarWnd::OnButtonClick(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != 0) return 0;
  const HWND main = MainWnd();
  switch (LOWORD(wParam)) {
    case IDE_MIN:
      ::PostMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      break;
    case IDE_MAX:
      UpdateMaxRestore();
      ::PostMessageA(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    case IDE_RESTORE:
      UpdateMaxRestore();
      ::PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    case IDE_CLOSE:
      ::PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case IDE_STYLE:
      PopupStyleMenu();
      break;
    case IDE_SYSMSG:
      ShowTipsListDlg();
      break;
    default:
      break;
  }
  return 0;
}

void CTitleBarWnd::PopupStyleMenu() {
  ZYNS::CMenuEx* menu = ZYNS::menu_mgr.GetMenu(static_cast<UINT>(kStyleMenuId));
  ZYNS::CPrimitive* button = GetElement(IDE_STYLE);
  if (!menu || !button) return;
  CRect anchor = button->GetRect();
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&anchor.left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&anchor.right));
  anchor.OffsetRect(0, kStyleMenuDrop);
  menu->TrackPopupMenu(ZYNS::em_menu_below, anchor, MainWnd(), m_hWnd);
}

LRESULT CTitleBarWnd::OnReLogin(WPARAM, LPARAM) {
  const CString text = TradeMenuText();
  const bool trade = trade_import::TradeMain() != nullptr;
  for (int i = 0, n = m_pMenuBar ? m_pMenuBar->GetItemCount() : 0; i < n && !text.IsEmpty(); ++i) {
    ZYNS::CMenuBarItem* item = m_pMenuBar->GetItem(i);
    if (text.CompareNoCase(item->GetText()) == 0) item->Disable(trade ? 0 : 1);
  }
  Invalidate(FALSE);
  return 0;
}

LRESULT CTitleBarWnd::OnPageSwitched(WPARAM, LPARAM) {
  ZYNS::CSysMsgBtn* button = GetSysMsgBtn();
  if (!button) return 0;
  button->SetShow(trade_import::TradeMain() != nullptr);
  RefreshTipsCount();
  button->Refresh(nullptr);
  return 0;
}

// ---- destruction -----------------------------------------------------------------------------

void CTitleBarWnd::OnDestroy() {
  CBaseWnd::OnDestroy();
  MsgUnsubscribe(global_msg::open_trade, m_hWnd);
  MsgUnsubscribe(global_msg::update_tips, m_hWnd);
  DeleteElements();
}

void CTitleBarWnd::DeleteElements() {
  std::vector<ZYNS::CPrimitive*> elements;
  for (CListNode* n = get_first_child(); n; n = n->GetNext())
    if (auto* element = dynamic_cast<ZYNS::CPrimitive*>(n); element && element != m_pMenuBar) elements.push_back(element);
  if (ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(kLayout)) layout->Reset();
  m_bBuilt = false;
  for (ZYNS::CPrimitive* element : elements) element->Delete();
  if (m_pMenuBar) {
    m_pMenuBar->Destroy();
    ZYNS::CMenuBar::DeleteObject();
    m_pMenuBar = nullptr;
  }
}
