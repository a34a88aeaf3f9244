// CDialog, CDialogEx, data exchange and AfxMessageBox.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plat/afxwin.h"

// Runs dialogs from templates and moves data between their controls and variables. The creating
// members set a hook around the system call so that the new window is tied to its CDialog, and
// WM_INITDIALOG then reaches OnInitDialog, which loads the controls through UpdateData(FALSE).
// OnOK saves with UpdateData(TRUE) and closes only if that succeeds. Within DoDataExchange the DDX
// functions look up a control with PrepareCtrl or PrepareEditCtrl, which also remember it; a bad
// value ends in Fail, whose exception UpdateData turns into FALSE.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)
IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {

// The dialog procedure of every CDialog: WM_INITDIALOG goes to OnInitDialog; the rest
// reaches the message maps through AfxWndProc (the window is subclassed at creation).
INT_PTR CALLBACK afx_dlg_proc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  // FALSE tells the dialog manager that nothing was handled here, so its default processing goes
  // ahead.
  if (msg != WM_INITDIALOG) return FALSE;
  CDialog* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
  return dlg ? dlg->OnInitDialog() : TRUE;
}

// The modal loop of a CDialog hands each message to the thread's PreTranslateMessage
// (which walks the windows from the message's window up, CDialog::PreTranslateMessage
// calling IsDialogMessage), as MFC's own modal loop does.
int modal_pretranslate(HWND dlg, MSG* m) {
  // -1 sets a dialog that does not belong to a CDialog apart from 0, a message that was looked at
  // but not consumed.
  if (!dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dlg))) return -1;
  if (CWinThread* t = AfxGetThread()) return t->PreTranslateMessage(m) ? 1 : 0;
  for (HWND h = m->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(m)) return 1;
    // GetParent returns the owner of a popup window, so without the WS_CHILD test the walk would
    // leave the dialog and carry on into the windows behind it.
    if (h == dlg || !(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return 0;
}
// The constructor of this static object registers the filter during program start, before any
// dialog can run.
struct InstallFilter {
  InstallFilter() { plat::set_modal_message_filter(modal_pretranslate); }
} install_filter;

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd) {}
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}
CDialog::~CDialog() {
  // The window may already be gone, hence the IsWindow test. Overrides in derived classes no
  // longer run at this point, since their part of the object has been destroyed.
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

HWND CDialog::parent_hwnd() const {
  // An explicit parent is final: if it has no window the result is null, with no fall back to the
  // main window.
  if (m_pParentWnd) return m_pParentWnd->GetSafeHwnd();
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  return main ? main->GetSafeHwnd() : nullptr;
}

// The template: the resource of the program's resource module, else any module's.
bool CDialog::template_bytes(const void** data, size_t* size) const {
  // A template set by InitModalIndirect wins over a name. Its length is unknown, and the size of 0
  // tells the callers not to copy it.
  if (m_lpDialogTemplate) {
    *data = m_lpDialogTemplate;
    *size = 0;
    return true;
  }
  if (!m_lpszTemplateName) return false;
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC r = ::FindResourceA(inst, m_lpszTemplateName, RT_DIALOG);
  if (!r) {
    // The module must change together with r, because loading and sizing the resource below need
    // the module it was found in.
    inst = nullptr;
    r = ::FindResourceA(nullptr, m_lpszTemplateName, RT_DIALOG);
  }
  if (!r) return false;
  *data = ::LockResource(::LoadResource(inst, r));
  *size = ::SizeofResource(inst, r);
  return *data != nullptr;
}

INT_PTR CDialog::DoModal() {
  const void* data;
  size_t size;
  if (!template_bytes(&data, &size)) return -1;
  m_bModal = true;
  // a copy bounded by the resource size (an indirect template is used as it stands)
  std::vector<uint8_t> copy;
  // data now points into copy, which therefore has to live until the dialog call returns.
  if (size) copy.assign((const uint8_t*)data, (const uint8_t*)data + size), data = copy.data();
  // Has to be set before the window exists, so that the messages sent during creation already find
  // this object.
  AfxHookWindowCreate(this);
  INT_PTR r = ::DialogBoxIndirectParamA(AfxGetInstanceHandle(), (LPCDLGTEMPLATE)data, parent_hwnd(), afx_dlg_proc,
                                        (LPARAM)this);
  AfxUnhookWindowCreate();
  m_bModal = false;
  // Drops a handle whose window is gone, so the object can be shown again and the destructor has
  // nothing to destroy.
  if (m_hWnd && !::IsWindow(m_hWnd)) m_hWnd = nullptr;
  return r;
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  const void* data;
  size_t size;
  if (!template_bytes(&data, &size)) return FALSE;
  std::vector<uint8_t> copy;
  if (size) copy.assign((const uint8_t*)data, (const uint8_t*)data + size), data = copy.data();
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), (LPCDLGTEMPLATE)data, parent_hwnd(), afx_dlg_proc,
                                   (LPARAM)this);
  AfxUnhookWindowCreate();
  return h != nullptr;
}
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}
BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParamA(AfxGetInstanceHandle(), lpDialogTemplate, parent_hwnd(), afx_dlg_proc,
                                        (LPARAM)this);
  AfxUnhookWindowCreate();
  return h != nullptr;
}
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  // Only the pointer is kept, so the caller's template must stay in memory until DoModal has
  // finished.
  m_lpDialogTemplate = lpDialogTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog() {
  // A derived OnInitDialog has to call this one, or the controls are neither attached nor filled
  // by DoDataExchange.
  UpdateData(FALSE);
  return TRUE;
}
void CDialog::OnOK() {
  // On failure the dialog stays open, with the focus on the control that was refused.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // The exchange stops at the first bad control. Variables saved before it keep their new values,
  // so a FALSE result can leave the data partly updated.
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  // With TRUE as the last argument the message takes a window handle; with FALSE, as in the two
  // members below, 0 means next and 1 previous.
  if (pWndCtrl) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->GetSafeHwnd(), TRUE);
}
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, FALSE); }
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // keyboard and mouse input of the dialog goes through its keyboard navigation, for
  // modal dialogs (from the modal loop) and modeless ones (from the application's pump)
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  // Messages for windows outside this dialog must not be taken by its Tab, Enter and Escape
  // handling.
  if (input && m_hWnd && pMsg->hwnd && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessageA(m_hWnd, pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// ---- CDialogEx -------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialogEx::~CDialogEx() {
  if (m_brBackground) ::DeleteObject(m_brBackground);
}
void CDialogEx::SetBackgroundColor(COLORREF color, BOOL bRepaint) {
  m_clrBackground = color;
  // The dialog owns the brush, so the old one is freed before it is replaced and the last one in
  // the destructor.
  if (m_brBackground) ::DeleteObject(m_brBackground);
  m_brBackground = ::CreateSolidBrush(color);
  if (bRepaint && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
HBRUSH CDialogEx::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Other controls, such as edits and lists, keep their default colours.
  if (m_brBackground && (nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC)) {
    // Text is drawn on its own background colour, which has to match the brush or labels would
    // show as differently coloured strips.
    pDC->SetBkColor(m_clrBackground);
    return m_brBackground;
  }
  return (HBRUSH)Default();
  (void)pWnd;
}

// ---- data exchange -----------------------------------------------------------------------
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  // Fail and DDV_MaxChars work on this remembered control, so a check must directly follow the
  // exchange of the value it checks.
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}
HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Must come after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}
void CDataExchange::Fail() {
  // Only a failed save moves the focus. Selecting the whole text lets the user type straight over
  // the bad entry.
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  // Control does not return to the caller, so the code after a Fail call runs only for good
  // values.
  throw CUserException();
}

BOOL afx_take_dialog_control(HWND h, CWnd& to);  // olectl.cpp

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // UpdateData runs the exchange many times, but a control is attached only the first time.
  if (rControl.GetSafeHwnd()) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (h && afx_take_dialog_control(h, rControl)) return;  // a control given by class id
  if (!h || !rControl.SubclassWindow(h)) pDX->Fail();
}

static CString item_text(HWND h) {
  CString s;
  int n = ::GetWindowTextLengthA(h);
  ::GetWindowTextA(h, s.GetBuffer(n + 1), n + 1);
  s.ReleaseBuffer();
  return s;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = item_text(h);
  else ::SetWindowTextA(h, value);
}

template <class T>
static void ddx_integer(CDataExchange* pDX, int nIDC, T& value, bool is_signed, const char* prompt) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (!pDX->m_bSaveAndValidate) {
    std::string s = is_signed ? std::to_string((long long)value) : std::to_string((unsigned long long)value);
    ::SetWindowTextA(h, s.c_str());
    return;
  }
  CString t = item_text(h);
  t.Trim();
  const char* p = t;
  char* end = nullptr;
  // strtoll and strtoull set errno on overflow but do not reset it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  // Empty text is refused. For unsigned types a leading minus is refused as well, because strtoull
  // would accept -1 and wrap it to a huge value.
  bool ok = *p != 0;
  long long v = 0;
  unsigned long long u = 0;
  if (ok && is_signed) v = strtoll(p, &end, 10);
  else if (ok) ok = *p != '-', u = strtoull(p, &end, 10);
  // The whole text must be used up: 12 passes, while 12a stops at the a and fails.
  ok = ok && end && *end == 0 && errno == 0;
  // The text is parsed in 64 bits and then held to the range of T, so 3000000000 parses but is
  // refused for an int.
  if (ok && is_signed) ok = v >= (long long)std::numeric_limits<T>::min() && v <= (long long)std::numeric_limits<T>::max();
  if (ok && !is_signed) ok = u <= (unsigned long long)std::numeric_limits<T>::max();
  if (!ok) {
    AfxMessageBox(prompt, MB_ICONEXCLAMATION);
    // Throws, so value keeps its old contents after bad input.
    pDX->Fail();
  }
  value = is_signed ? (T)v : (T)u;
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ddx_integer(pDX, nIDC, value, true, "请输入一个整数。"); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ddx_integer(pDX, nIDC, value, true, "请输入一个整数。"); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ddx_integer(pDX, nIDC, value, false, "请输入一个正整数。"); }

template <class T>
static void ddx_float(CDataExchange* pDX, int nIDC, T& value, int digits) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (!pDX->m_bSaveAndValidate) {
    char buf[64];
    // The precision is 15 digits for double and 6 for float, which decimal input survives
    // unchanged: 0.1 is shown as 0.1 and not with a tail of rounding digits.
    snprintf(buf, sizeof buf, "%.*g", digits, (double)value);
    ::SetWindowTextA(h, buf);
    return;
  }
  CString t = item_text(h);
  t.Trim();
  char* end = nullptr;
  double d = strtod(t, &end);
  // strtod also accepts inf and nan and turns 1e999 into infinity; the isfinite test refuses all
  // of these.
  if (t.IsEmpty() || !end || *end || !std::isfinite(d)) {
    AfxMessageBox("请输入一个数字。", MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  value = (T)d;
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ddx_float(pDX, nIDC, value, 15); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ddx_float(pDX, nIDC, value, 6); }

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
  else ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

// value: the index of the checked radio button of the group starting at nIDC, -1 for none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // Set before the loop, so that -1 remains if no button is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // WS_GROUP marks the start of the next group. The first button normally carries it too and is
    // exempt.
    if (c != h && (::GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
    // Other controls between the buttons use up no index: a radio button, a label and another
    // radio button give the indexes 0 and 1.
    if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // When loading there is nothing to check, so the edit is told to limit typing instead. This
  // needs the preceding exchange to have been with an edit control.
  if (!pDX->m_bSaveAndValidate) {
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
      ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
    return;
  }
  if (value.GetLength() > nChars) {
    AfxMessageBox("输入的内容太长。", MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

// ---- list and combo boxes -----------------------------------------------------------------
static CString indexed_text(HWND h, UINT len_msg, UINT text_msg, int i) {
  CString s;
  int n = (int)::SendMessageA(h, len_msg, (WPARAM)i, 0);
  // An error and an empty item both give an empty string, so there is no text to fetch.
  if (n <= 0) return s;
  ::SendMessageA(h, text_msg, (WPARAM)i, (LPARAM)s.GetBuffer(n + 1));
  s.ReleaseBuffer();
  return s;
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // -1 stands for no selection in both directions.
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
  else ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

// Saving reads the edit (or the drop-down list's selection); loading selects the first
// item matching the value, else puts the value into the edit.
static void ddx_cb_string(CDataExchange* pDX, int nIDC, CString& value, bool exact) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // A combo box without text in its edit falls back to the selected item, and to an empty string
    // when nothing is selected.
    if (::GetWindowTextLengthA(h) > 0) {
      value = item_text(h);
    } else {
      int i = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
      value = i >= 0 ? indexed_text(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, i) : CString();
    }
    return;
  }
  int i;
  if (exact) {
    // Starting at -1 searches from the first item. This message only finds, so the selection is a
    // separate step.
    i = (int)::SendMessageA(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    if (i >= 0) ::SendMessageA(h, CB_SETCURSEL, (WPARAM)i, 0);
  } else {
    // Matches by prefix and selects in one step: the value ab can select an item abc.
    i = (int)::SendMessageA(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  }
  if (i < 0) ::SetWindowTextA(h, value);
}
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { ddx_cb_string(pDX, nIDC, value, false); }
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ddx_cb_string(pDX, nIDC, value, true); }

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
  else ::SendMessageA(h, LB_SETCURSEL, (WPARAM)index, 0);
}

static void ddx_lb_string(CDataExchange* pDX, int nIDC, CString& value, bool exact) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int i = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
    value = i >= 0 ? indexed_text(h, LB_GETTEXTLEN, LB_GETTEXT, i) : CString();
    return;
  }
  if (exact) {
    // When nothing matches, i is -1 and the selection is cleared. The prefix search below leaves
    // the old selection in place in that case.
    int i = (int)::SendMessageA(h, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
    ::SendMessageA(h, LB_SETCURSEL, (WPARAM)i, 0);
  } else {
    ::SendMessageA(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
  }
}
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { ddx_lb_string(pDX, nIDC, value, false); }
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ddx_lb_string(pDX, nIDC, value, true); }

// ---- message boxes ------------------------------------------------------------------------
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  CWinApp* app = AfxGetApp();
  LPCTSTR caption = app && app->m_pszAppName ? app->m_pszAppName : "";
  HWND owner = nullptr;
  if (app && app->m_pMainWnd) owner = app->m_pMainWnd->GetSafeHwnd();
  // The active window takes precedence over the main window, so a box raised from a modal dialog
  // is owned by, and blocks, that dialog.
  if (HWND active = ::GetActiveWindow()) owner = active;
  // An icon is chosen only if the caller gave none: MB_OK gets the exclamation mark, MB_YESNO the
  // question mark, and MB_RETRYCANCEL stays without one.
  if ((nType & MB_ICONMASK) == 0) {
    UINT t = nType & MB_TYPEMASK;
    nType |= (t == MB_OK || t == MB_OKCANCEL) ? MB_ICONEXCLAMATION
             : (t == MB_YESNO || t == MB_YESNOCANCEL) ? MB_ICONQUESTION : 0;
  }
  return ::MessageBoxA(owner, lpszText, caption, nType);
}
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString s;
  // The program's own string comes first, then the framework's built-in text; if neither exists
  // the message is empty.
  if (!s.LoadString(nIDPrompt))
    if (const char* text = AfxFrameworkPrompt(nIDPrompt)) s = text;
  return AfxMessageBox(s, nType, nIDHelp);
}
