/*
 * Lets the user pick a trade kind, open/close or buy/sell from rows of radio buttons.
 * CRadioRowCtrl creates, places, colours and marks the buttons; each derived row hands it a table
 * of values and one of captions, linked by button index. A click is translated from button id to
 * value, marked in the row and reported to the parent by message. The themed classes at the end
 * set colours and fonts before creating the buttons, and follow style changes through a
 * subscription that ends with the window.
 */
#include "TradeTypeCtrl.h"

#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "OrderText.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

namespace {
// Values and captions are parallel by button index. The rows keep pointers into these arrays, so
// they need static lifetime, and 0 cannot serve as a value because CheckedValue returns it for no
// choice.
const int kTradeValues[3] = {3, 8, 9};
const int kKPValues[3] = {3, 4, 5};
const int kBSValues[2] = {1, 2};
const char* const kTradeCaptions[3] = {"延期", "交收", "中立仓"};
const char* const kKPCaptions[3] = {"开仓", "平仓", "平今"};
const char* const kBSCaptions[2] = {"买", "卖"};

HFONT FontOf(CFont* f) { return f ? static_cast<HFONT>(f->GetSafeHandle()) : nullptr; }
}  // namespace

// ---- the shared row ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRadioRowCtrl, CWnd)
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CRadioRowCtrl::CRadioRowCtrl(const char* className, int count, const int* values, const char* const* captions)
    : m_nCount(count),
      m_pValues(values),
      m_pCaptions(captions),
      m_clrBack(::GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrText(::GetSysColor(COLOR_MENUTEXT)),
      m_hBrush(::CreateSolidBrush(m_clrBack)) {
  RegisterCustomCtrlClass(className);
}

CRadioRowCtrl::~CRadioRowCtrl() { ::DeleteObject(m_hBrush); }

void CRadioRowCtrl::CreateButtons() {
  if (!::IsWindow(m_hWnd)) return;
  for (int i = 0; i < m_nCount; ++i) {
    if (::IsWindow(m_btn[i].m_hWnd)) continue;
    // WS_GROUP on the first button alone makes the row one group, in which a clicked auto radio
    // button clears the others.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_NOTIFY | (i == 0 ? WS_GROUP : 0);
    // Created with no size; MoveCtrl below places them. The ids have to agree with the
    // ON_CONTROL_RANGE entries further down.
    m_btn[i].Create(m_pCaptions[i], style, CRect(0, 0, 0, 0), this, FIRST_ID + i);
    m_btn[i].SetFont(m_hNormal);
  }
  MoveCtrl();
}

// The texts go straight to the windows and are not kept, so a call before CreateButtons has no
// effect. The array needs m_nCount entries.
void CRadioRowCtrl::SetTexts(const char* const* texts) {
  for (int i = 0; i < m_nCount; ++i)
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].SetWindowText(texts[i]);
}

void CRadioRowCtrl::SetFocusMgr(ZYNS::CControlFocus* focus) {
  if (!focus) return;
  for (int i = 0; i < m_nCount; ++i) focus->InsertCtrl(&m_btn[i], 1, nullptr);
}

void CRadioRowCtrl::SetColor(COLORREF back, COLORREF text) {
  m_clrBack = back;
  m_clrText = text;
  ::DeleteObject(m_hBrush);
  m_hBrush = ::CreateSolidBrush(back);
}

// The handles are borrowed: the row does not delete them, so the fonts must stay valid while the
// buttons use them.
void CRadioRowCtrl::SetFonts(HFONT normal, HFONT selected) {
  m_hNormal = normal;
  m_hSelected = selected;
  for (int i = 0; i < m_nCount; ++i)
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].SetFont(m_btn[i].GetCheck() ? m_hSelected : m_hNormal);
}

void CRadioRowCtrl::SetFont(CFont* normal, CFont* selected) { SetFonts(FontOf(normal), FontOf(selected)); }

int CRadioRowCtrl::IndexOf(int value) const {
  for (int i = 0; i < m_nCount; ++i)
    if (m_pValues[i] == value) return i;
  return -1;
}

int CRadioRowCtrl::GetCheckedIndex() const {
  for (int i = 0; i < m_nCount; ++i)
    if (::IsWindow(m_btn[i].m_hWnd) && m_btn[i].GetCheck()) return i;
  return -1;
}

int CRadioRowCtrl::CheckedValue() const {
  int i = GetCheckedIndex();
  return i < 0 ? 0 : m_pValues[i];
}

// A value that is not in the table gives chosen -1, which unchecks the whole row; SetKPFlag(0)
// clears the choice this way. SetCheck raises no BN_CLICKED, so marking alone does not run the
// click handlers.
void CRadioRowCtrl::MarkValue(int value) {
  const int chosen = IndexOf(value);
  for (int i = 0; i < m_nCount; ++i) {
    if (!::IsWindow(m_btn[i].m_hWnd)) continue;
    m_btn[i].SetCheck(i == chosen ? 1 : 0);
    m_btn[i].SetFont(i == chosen ? m_hSelected : m_hNormal);
    m_btn[i].Invalidate(FALSE);
  }
}

// The column count need not equal the number of buttons. At width 200 with 3 columns w is 66: the
// buttons start at 0, 66 and 132, and with lastTakesRest the last one is 68 wide and leaves no
// gap.
void CRadioRowCtrl::Layout(int columns, bool lastTakesRest) {
  if (!::IsWindow(m_hWnd) || columns <= 0) return;
  CRect rc;
  GetWindowRect(&rc);
  const int w = rc.Width() / columns, h = rc.Height();
  int x = 0;
  for (int i = 0; i < m_nCount; ++i) {
    if (!::IsWindow(m_btn[i].m_hWnd)) continue;
    int width = lastTakesRest && i == m_nCount - 1 ? rc.Width() - x : w;
    m_btn[i].MoveWindow(x, 0, width < 0 ? 0 : width, h);
    x += w;
  }
}

void CRadioRowCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  MoveCtrl();
}

// The system paints with the returned brush but does not take it over; the row keeps it until
// SetColor or the destructor.
HBRUSH CRadioRowCtrl::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_clrText);
  return m_hBrush;
}

void CRadioRowCtrl::OnSetFocus(CWnd* oldWnd) {
  CWnd::OnSetFocus(oldWnd);
  int i = GetCheckedIndex();
  if (i < 0) i = 0;
  if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].SetFocus();
}

// Paired with OnPaint: when the row fills its own background, erasing is reported as done, which
// avoids painting it twice.
BOOL CRadioRowCtrl::OnEraseBkgnd(CDC* dc) { return m_bPaintBack ? TRUE : CWnd::OnEraseBkgnd(dc); }

void CRadioRowCtrl::OnPaint() {
  if (!m_bPaintBack) {
    // Default has to run before a CPaintDC exists, since BeginPaint would clear the update region
    // the default handler needs.
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (!rc.IsRectEmpty()) ::FillRect(dc.GetSafeHdc(), &rc, m_hBrush);
}

// Returns the index to move to, or -1 to stay. This version serves two buttons and does not wrap;
// with nothing checked both keys stay put.
int CRadioRowCtrl::KeyTarget(int checked, bool left) const {
  if (left) return checked == 1 ? 0 : -1;
  return checked == 0 ? 1 : -1;
}

BOOL CRadioRowCtrl::PreTranslateMessage(MSG* msg) {
  // The key goes to the focused child button, but MFC offers the message to its parents too, so it
  // is caught here. TRUE is returned even without a target, which keeps the dialog's own arrow
  // navigation from running.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
    int target = KeyTarget(GetCheckedIndex(), msg->wParam == VK_LEFT);
    if (target >= 0 && target < m_nCount && ::IsWindow(m_btn[target].m_hWnd)) m_btn[target].SetFocus();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

// ---- trade kind ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTradeTypeCtrl, CRadioRowCtrl)
ON_CONTROL_RANGE(BN_CLICKED, 1001, 1003, OnBtnClicked)
END_MESSAGE_MAP()

CTradeTypeCtrl::CTradeTypeCtrl() : CRadioRowCtrl("TradeTypeCtrl", 3, kTradeValues, kTradeCaptions) {
  m_bAutoSize = false;
  m_bPaintBack = false;
}

void CTradeTypeCtrl::Init() { CreateButtons(); }

void CTradeTypeCtrl::SetCtrlText(const char* deferred, const char* delivery, const char* neutral) {
  const char* texts[3] = {deferred, delivery, neutral};
  SetTexts(texts);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CTradeTypeCtrl::SetCtrlState(bool deferred, bool delivery, bool neutral) {
  const bool shown[3] = {deferred, delivery, neutral};
  for (int i = 0; i < 3; ++i) {
    m_bShown[i] = shown[i];
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].ShowWindow(shown[i] ? SW_SHOW : SW_HIDE);
  }
  MoveCtrl();
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CTradeTypeCtrl::InitAutoSize(bool on) {
  m_bAutoSize = on;
  MoveCtrl();
}

void CTradeTypeCtrl::SetTradeFlag(KPFLAG flag) { MarkValue(flag); }

void CTradeTypeCtrl::EnableCtrl(int enable) {
  for (auto& b : m_btn)
    if (::IsWindow(b.m_hWnd)) b.EnableWindow(enable);
}

void CTradeTypeCtrl::EnableDDAandMACtrl(int enable) {
  // Starts at 1: the first button, value 3, keeps its enabled state.
  for (int i = 1; i < 3; ++i)
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].EnableWindow(enable);
}

int CTradeTypeCtrl::KeyTarget(int checked, bool left) const {
  if (left) return checked == 2 ? 1 : checked == 1 ? 0 : -1;
  return checked == 0 ? 1 : checked == 1 ? 2 : -1;
}

void CTradeTypeCtrl::OnBtnClicked(UINT id) {
  // The offset from FIRST_ID is the index: the second button gives 8. The range in the message map
  // must not run past the table.
  const int value = kTradeValues[id - FIRST_ID];
  SetTradeFlag(value);
  // Marked first, so a parent that queries the row while handling this synchronous message sees
  // the new choice.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_TRADE_TYPE_CHANGE, reinterpret_cast<WPARAM>(this), value);
}

// ---- open/close ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKPCtrl, CRadioRowCtrl)
ON_CONTROL_RANGE(BN_CLICKED, 1001, 1003, OnBtnClicked)
ON_REGISTERED_MESSAGE(global_msg::exchange_sel_change, OnExchangeSelChange)
END_MESSAGE_MAP()

CKPCtrl::CKPCtrl() : CRadioRowCtrl("KPCtrl", 3, kKPValues, kKPCaptions) {}

void CKPCtrl::Init() { CreateButtons(); }

// Creates no buttons, unlike the overload without arguments; it stores the window that
// OnExchangeSelChange shows and hides with the row.
void CKPCtrl::Init(CWnd* related) { m_pRelated = related; }

void CKPCtrl::SetCtrlText(const char* open, const char* close, const char* closeToday) {
  const char* texts[3] = {open, close, closeToday};
  SetTexts(texts);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CKPCtrl::SetCtrlState(bool open, bool close, bool closeToday) {
  const bool shown[3] = {open, close, closeToday};
  for (int i = 0; i < 3; ++i) {
    m_bShown[i] = shown[i];
    if (::IsWindow(m_btn[i].m_hWnd)) m_btn[i].ShowWindow(shown[i] ? SW_SHOW : SW_HIDE);
  }
  // Kept in step with the third button, because SetMode returns early when this flag already
  // matches.
  m_bCloseToday = closeToday;
  MoveCtrl();
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CKPCtrl::InitAutoSize(bool on) {
  m_bAutoSize = on;
  MoveCtrl();
}

void CKPCtrl::SetMode(bool showCloseToday) {
  if (showCloseToday == m_bCloseToday) return;
  m_bCloseToday = showCloseToday;
  m_bShown[2] = showCloseToday;
  if (::IsWindow(m_btn[2].m_hWnd)) m_btn[2].ShowWindow(showCloseToday ? SW_SHOW : SW_HIDE);
  MoveCtrl();
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CKPCtrl::SetKPFlag(KPFLAG flag) { MarkValue(flag); }

void CKPCtrl::EnableCtrl(int enable) {
  for (auto& b : m_btn)
    if (::IsWindow(b.m_hWnd)) b.EnableWindow(enable);
}

void CKPCtrl::OnBtnClicked(UINT id) {
  const int value = kKPValues[id - FIRST_ID];
  SetKPFlag(value);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_KP_CHANGE, reinterpret_cast<WPARAM>(this), value);
}

// lParam 1 shows the row, other values hide it, and wParam 0 is ignored. For example, wParam 2
// with lParam 1 asks for the third button and leaves no choice marked, while wParam 1 asks for the
// row without that button.
LRESULT CKPCtrl::OnExchangeSelChange(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) return 1;
  const int show = lParam == 1 ? SW_SHOW : SW_HIDE;
  if (m_pRelated && ::IsWindow(m_pRelated->m_hWnd)) m_pRelated->ShowWindow(show);
  ShowWindow(show);
  if (lParam == 1) {
    SetMode(wParam != 1);
    SetKPFlag(0);
  }
  return 1;
}

// ---- buy/sell ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBSCtrl, CRadioRowCtrl)
ON_CONTROL_RANGE(BN_CLICKED, 1001, 1002, OnBtnClicked)
ON_MESSAGE(WM_BS_CHANGE, OnOppositeSide)
END_MESSAGE_MAP()

CBSCtrl::CBSCtrl() : CRadioRowCtrl("BSCtrl", 2, kBSValues, kBSCaptions) {}

void CBSCtrl::Init() { CreateButtons(); }

void CBSCtrl::SetCtrlText(const char* buy, const char* sell) {
  const char* texts[2] = {buy, sell};
  SetTexts(texts);
}

// MarkValue comes before SetFocus because OnSetFocus passes the focus to the button checked by
// then.
void CBSCtrl::SetBSFlag(BSFLAG flag) {
  m_nBS = flag;
  MarkValue(flag);
  if (::IsWindow(m_hWnd)) SetFocus();
}

void CBSCtrl::OnBtnClicked(UINT id) {
  m_nBS = kBSValues[id - FIRST_ID];
  SetBSFlag(m_nBS);
  // Posted, unlike in the other two rows, so the parent handles it after this handler has
  // returned.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_BS_CHANGE, reinterpret_cast<WPARAM>(this), m_nBS);
}

// Handles the same message id that a row posts to its parent, so a parent can forward it to a
// second row, which then takes the opposite of lParam.
LRESULT CBSCtrl::OnOppositeSide(WPARAM, LPARAM lParam) {
  SetBSFlag(global_func::GetOppositeBS(static_cast<int>(lParam)));
  return 1;
}

// ---- themed forms --------------------------------------------------------------------------

#define ZY_STYLED_SELECTOR(Cls, Base)                                                      \
  BEGIN_MESSAGE_MAP(Cls, Base)                                                             \
  ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)                                     \
  ON_WM_DESTROY()                                                                          \
  END_MESSAGE_MAP()                                                                        \
  void Cls::SetColorStyle() { SetColor(GetThemeColor(0, m_clrBack), GetThemeColor(1, m_clrText)); } \
  void Cls::SetFontStyle() { SetFonts(GetThemeFont(0), GetThemeFont(0)); }                \
  LRESULT Cls::OnUpdateStyle(WPARAM, LPARAM) {                                             \
    SetColorStyle();                                                                       \
    SetFontStyle();                                                                        \
    Invalidate(TRUE);                                                                      \
    return 0;                                                                              \
  }                                                                                        \
  void Cls::OnDestroy() {                                                                  \
    ZYNS::clibc_mgr.Unsubscribe(::update_style, m_hWnd);                                   \
    Base::OnDestroy();                                                                     \
  }

// Each use generates the message map, the theme setters and the teardown. An update_style message
// re-reads colours and fonts and repaints. Both fonts are theme font 0, so a checked button is not
// set apart by its font. The subscription is dropped by handle before the base OnDestroy runs.
ZY_STYLED_SELECTOR(CMyTradeTypeCtrl, CTradeTypeCtrl)
ZY_STYLED_SELECTOR(CMyKPCtrl, CKPCtrl)
ZY_STYLED_SELECTOR(CMyBSCtrl, CBSCtrl)
#undef ZY_STYLED_SELECTOR

void CMyTradeTypeCtrl::PreSubclassWindow() {
  // Order matters: CreateButtons gives new buttons m_hNormal, so the fonts come first, and
  // SetCtrlText reaches existing buttons alone, so Init precedes it. The window handle is already
  // attached at this point, which lets Init create children.
  SetColorStyle();
  SetFontStyle();
  Init();
  SetCtrlText(gLanguageMgr.Defer.c_str(), gLanguageMgr.DDA.c_str(), gLanguageMgr.MA.c_str());
  ZYNS::clibc_mgr.Subscribe(::update_style, m_hWnd);
  CWnd::PreSubclassWindow();
}

void CMyKPCtrl::PreSubclassWindow() {
  SetColorStyle();
  SetFontStyle();
  Init();
  SetCtrlText(gLanguageMgr.KPFKai.c_str(), gLanguageMgr.KPFPing.c_str(), gLanguageMgr.KPFPT.c_str());
  // Comes after Init, because the third button has to exist for ShowWindow to reach it.
  SetMode(false);
  ZYNS::clibc_mgr.Subscribe(::update_style, m_hWnd);
  CWnd::PreSubclassWindow();
}

void CMyBSCtrl::PreSubclassWindow() {
  SetColorStyle();
  SetFontStyle();
  Init();
  SetCtrlText(gLanguageMgr.BSFlagBuy.c_str(), gLanguageMgr.BSFlagSell.c_str());
  ZYNS::clibc_mgr.Subscribe(::update_style, m_hWnd);
  CWnd::PreSubclassWindow();
}
