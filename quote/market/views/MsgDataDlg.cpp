/*
 * Turns a hex log of quote traffic back into packets and shows them in a list. LoadLogFile gathers
 * the hex text of the entries and SplitPackets cuts it into m_packets; FillList then makes one row
 * per packet. Row numbers serve as indexes into m_packets everywhere, so the list must be refilled
 * whenever the packets change and must keep their order. Analysing decodes packets on demand and
 * writes its result into column 5, which the search reads together with the type in column 2.
 */
#include "MsgDataDlg.h"

#include <GlobalMsg.h>
#include <Guards.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "QuoteStruct.h"
#include "RspHandleData.h"
#include "QuoteTestDlg.h"
#include "ZYQuote.h"

namespace {

const char* const kBlanks = " \t\r\n";

// A text of blanks only gives an empty string; otherwise a non-blank exists, so the search from
// the end cannot fail.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

// One line of a file without its line end; false at the end of the file.
bool ReadLine(FILE* f, std::string& line) {
  line.clear();
  char buf[4096];
  // A line longer than the buffer arrives in several pieces, joined until one ends in a line feed.
  // The last line of a file may lack it and is still returned.
  while (fgets(buf, sizeof buf, f)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') return true;
  }
  return !line.empty();
}

// The header and direction texts of an entry's header line ("[time]direction[size:n]...").
void ReadHeader(const std::string& line, st_msg_log_info& info) {
  // The caller has checked that "]" is there. "[10:00]recv[size:5]" gives the header "[10:00]" and
  // the direction "recv"; without a second "[" the direction runs to the end of the line.
  size_t close = line.find(']');
  info.strHeader = line.substr(0, close + 1);
  size_t open = line.find('[', close + 1);
  info.strDirection = line.substr(close + 1, open == std::string::npos ? std::string::npos : open - close - 1);
}

}  // namespace

// ---- list helpers ----------------------------------------------------------------------

void SetReportListStyle(CListCtrl& list) {
  DWORD style = (DWORD)::GetWindowLongA(list.GetSafeHwnd(), GWL_STYLE);
  // The view type is a field of several bits, so it is cleared as a whole before LVS_REPORT is
  // set.
  style = (style & ~(LVS_TYPEMASK | LVS_EDITLABELS)) | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP;
  ::SetWindowLongA(list.GetSafeHwnd(), GWL_STYLE, (LONG)style);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
}

bool SelectListRow(CWnd* dialog, CListCtrl& list, int row) {
  if (row < 0 || row >= list.GetItemCount()) return false;
  // Scrolling comes first because the rectangle read next is in client coordinates and changes
  // with the scroll position.
  list.EnsureVisible(row, FALSE);
  CRect rc;
  list.GetItemRect(row, &rc, LVIR_BOUNDS);
  POINT pt{rc.left, rc.top};
  HWND h = list.GetSafeHwnd();
  ::SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
  // the press ends here: the list must not keep the capture of a button nobody holds
  if (::GetCapture() == h) ::SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  if (dialog && dialog->GetSafeHwnd()) {
    // The dialog gets an NM_CLICK built by hand, with the row and its state as they are after the
    // simulated press.
    NMITEMACTIVATE nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(h);
    nm.hdr.code = NM_CLICK;
    nm.iItem = row;
    nm.ptAction = pt;
    nm.uNewState = list.GetItemState(row, (UINT)-1);
    ::SendMessageA(dialog->GetSafeHwnd(), WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
  }
  // The list itself decides whether the press took effect, so its selection mark is asked instead
  // of assuming success.
  if (list.GetSelectionMark() != row) return false;
  list.SetFocus();
  return true;
}

// ---- input dialog ----------------------------------------------------------------------

CInputDlg::CInputDlg(CWnd* parent) : CDialog(IDD_INPUT, parent) {}

INT_PTR CInputDlg::DoModal() {
  // The module state has to last for the whole modal run, as the template is looked up inside
  // CDialog::DoModal.
  ZYNS::CModuleState state(QuoteToolsModule());
  return CDialog::DoModal();
}

// Works both ways: a text put into m_strText before DoModal appears in the edit field, and
// UpdateData(TRUE) in OnOK reads it back.
void CInputDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_INPUT_EDIT, m_strText); }

void CInputDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strText.IsEmpty()) {
    ::MessageBoxA(m_hWnd, "输入数据不能为空", "提示", MB_OK);
    // Returning without EndDialog keeps the dialog open for another try.
    return;
  }
  EndDialog(IDOK);
}

// ---- viewer ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMsgDataDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_DROPFILES()
  ON_WM_DESTROY()
  ON_NOTIFY(NM_DBLCLK, IDC_MSG_LIST, OnListDblClk)
  ON_NOTIFY(NM_RCLICK, IDC_MSG_LIST, OnListRClick)
  ON_NOTIFY(LVN_KEYDOWN, IDC_MSG_LIST, OnListKey)
END_MESSAGE_MAP()

CMsgDataDlg::CMsgDataDlg() = default;

CMsgDataDlg::~CMsgDataDlg() {
  // OnDestroy clears the handle after freeing the menu, so it is destroyed here only if the window
  // never got that far.
  if (m_hMenu) ::DestroyMenu(m_hMenu);
}

BOOL CMsgDataDlg::CreatePage(CWnd* parent) {
  ZYNS::CModuleState state(QuoteToolsModule());
  return Create(IDD_MSG_DATA, parent);
}

BOOL CMsgDataDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hMenu = ::LoadMenuA(QuoteToolsModule(), MAKEINTRESOURCEA(IDR_MSG_DATA_MENU));
  // The list has no window handle until it is subclassed, so this must come before InitList.
  m_list.SubclassDlgItem(IDC_MSG_LIST, this);
  InitList();
  return TRUE;
}

void CMsgDataDlg::InitList() {
  SetReportListStyle(m_list);
  // The order is a contract: FillList, OnDblClk, AnalyseGroup and FindFrom address these columns
  // by number, 0 to 5.
  static const struct {
    const char* name;
    int width;
  } columns[] = {{"序号", 50}, {"时间", 200}, {"交易码", 80}, {"请求类型", 150}, {"数据长度", 80}, {"子交易码", 150}};
  int i = 0;
  for (auto& c : columns) m_list.InsertColumn(i++, c.name, LVCFMT_LEFT, c.width);
}

void CMsgDataDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has attached the list.
  if (m_list.GetSafeHwnd()) m_list.MoveWindow(0, 0, cx, cy);
}

void CMsgDataDlg::OnDestroy() {
  ClearPackets();
  if (m_hMenu) ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  CDialog::OnDestroy();
}

void CMsgDataDlg::ShowMessage(const char* text) { ::MessageBoxA(GetSafeHwnd(), text, "提示", MB_OK); }

void CMsgDataDlg::ClearPackets() { m_packets.clear(); }

// The log form: an entry per packet, "[time]direction[size:n]" then the packet's hex dump in
// lines of at most 48 characters (pairs separated by blanks), then a blank line. A header
// line begins with "[" and holds "]"; a line beginning with "[" without "]" is skipped.
bool CMsgDataDlg::LoadLogFile(const std::string& path) {
  // The old packets go first, so a file that cannot be opened leaves the viewer empty.
  ClearPackets();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text, line;
  // The body length in bytes of the packet at the front of text, or 0 while its head has not been
  // read. It is kept between calls so that a packet can continue in the next entry.
  int pending = 0;
  st_msg_log_info start, current;
  while (ReadLine(f, line)) {
    line = Trim(line);
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (line.find(']') == std::string::npos) continue;
      // The hex text gathered so far belongs to the previous entry, so it is cut before current
      // takes the new header.
      SplitPackets(start, current, text, pending);
      ReadHeader(line, current);
      // start moves on only when nothing is left over, so a packet begun in one entry and
      // completed by later ones is listed under the first entry's header.
      if (text.empty()) start = current;
      continue;
    }
    // 48 characters hold 16 pairs with their blanks; whatever follows them on the line is ignored.
    for (char c : Trim(line.substr(0, 48)))
      if (c != ' ' && c != '\t') text += c;
  }
  // No header follows the last entry, so its text is cut here.
  SplitPackets(start, current, text, pending);
  fclose(f);
  return true;
}

void CMsgDataDlg::SplitPackets(const st_msg_log_info& start, const st_msg_log_info& current, std::string& text,
                               int& pending) {
  if (text.empty()) return;
  bool first = true;
  do {
    if (pending == 0) {
      if (HasHeadFlag(text)) pending = ParseHeadLength(text);
      // without a usable head the whole text is one packet (a negative length is unusable)
      if (pending <= 0) {
        pending = (int)(text.size() / 2);
        // With a head put in front, headless text passes through the same cut as the rest: 40
        // characters give pending 20 and grow to 56, which is exactly (20 + 8) * 2.
        text.insert(0, MakeHeadHex(pending));
      }
    }
    // Counted in bytes, with 8 for the head; long long keeps a huge length from overflowing. A
    // negative result means the packet is incomplete, and text and pending wait for the next call.
    long long remaining = (long long)(text.size() / 2) - 8 - pending;
    if (remaining < 0) return;
    auto p = std::make_unique<CMsgPacket>();
    // The first packet of a call may have begun in an earlier entry; the later ones take the
    // current header.
    p->m_info = first ? start : current;
    p->m_info.nBodyLen = pending;
    size_t n = ((size_t)pending + 8) * 2;
    p->m_strHex = text.substr(0, n);
    m_packets.push_back(std::move(p));
    first = false;
    pending = 0;
    if (remaining == 0) {
      text.clear();
      return;
    }
    text.erase(0, n);
  } while (text.size() >= 16);
}

void CMsgDataDlg::FillList() {
  m_list.DeleteAllItems();
  char num[32];
  for (size_t i = 0; i < m_packets.size(); ++i) {
    const CMsgPacket& p = *m_packets[i];
    snprintf(num, sizeof num, "%d", (int)i);
    int row = m_list.InsertItem((int)i, num);
    m_list.SetItemText(row, 1, p.m_info.strHeader.c_str());
    // The type is read from the hex text, so filling the list decodes nothing.
    m_list.SetItemText(row, 2, HexOfValue(p.GetMsgType()).c_str());
    m_list.SetItemText(row, 3, p.m_info.strDirection.c_str());
    snprintf(num, sizeof num, "%ld", (long)p.m_info.nBodyLen);
    m_list.SetItemText(row, 4, num);
  }
}

void CMsgDataDlg::OnDropFiles(HDROP hDrop) {
  char path[MAX_PATH + 1] = {};
  UINT n = ::DragQueryFileA(hDrop, 0xFFFFFFFF, nullptr, 0);
  // Only the first dropped file is loaded. Its path is copied before DragFinish frees the handle.
  if (n > 0) ::DragQueryFileA(hDrop, 0, path, sizeof path);
  ::DragFinish(hDrop);
  if (n == 0) return;
  bool ok = LoadLogFile(path);
  if (CWnd* parent = GetParent()) parent->SetWindowText(ok ? path : "打开文件失败");
  FillList();
}

void CMsgDataDlg::OnDblClk(int row) {
  // A double click on the empty area of the list reports row -1.
  if (row < 0 || (size_t)row >= m_packets.size()) return;
  CMsgPacket& p = *m_packets[(size_t)row];
  if (!p.Decode()) {
    m_list.SetItemText(row, 4, "报文长度有误");
    return;
  }
  char num[32];
  snprintf(num, sizeof num, "%u", p.GetBufSize());
  m_list.SetItemText(row, 4, num);
  if (p.GetMsgType() != QT_COMBINED) return;
  std::string parts;
  DataParsing::ForEachCombinedPart(p.GetBody(), p.GetBodySize(), [&](const BYTE* part, size_t len) {
    // The type takes bytes 0 and 1 of a part, the count bytes 16 and 17; a part too short for
    // either shows 0.
    if (!parts.empty()) parts += "|";
    parts += HexOfValue(len >= 2 ? QGetU16(part) : 0) + "|" + std::to_string(len >= 18 ? QGetU16(part + 16) : 0);
  });
  m_list.SetItemText(row, 5, parts.c_str());
}

std::vector<int> CMsgDataDlg::SelectedRows() const {
  std::vector<int> rows;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  while (pos) rows.push_back(m_list.GetNextSelectedItem(pos));
  return rows;
}

BOOL CMsgDataDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // lParam is zero for menu commands, while notifications from controls carry a window handle
  // there.
  if (lParam == 0 && DoMenuCommand(LOWORD(wParam))) return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

bool CMsgDataDlg::DoMenuCommand(UINT id) {
  if (id != ID_ANALYSE_ALL && id != ID_FIND_TYPE && id != ID_SEND_TO_MAIN) return false;
  std::vector<int> rows;
  if (id == ID_ANALYSE_ALL) {
    for (size_t i = 0; i < m_packets.size(); ++i) rows.push_back((int)i);
  } else {
    rows = SelectedRows();
    if (rows.empty()) {
      if (id == ID_SEND_TO_MAIN) ShowMessage("未选择数据");
      // True means that the command was recognised, not that it did anything.
      return true;
    }
    // AnalyseSelection indexes m_packets unchecked, so rows are checked here.
    for (int r : rows)
      if ((size_t)r >= m_packets.size()) return true;
  }
  if (id == ID_SEND_TO_MAIN)
    SendToMain(rows);
  else if (id == ID_ANALYSE_ALL) {
    if (AnalyseSelection(rows)) ShowMessage("解析完成");
  } else
    OpenFindDialog();
  return true;
}

bool CMsgDataDlg::AnalyseSelection(const std::vector<int>& rows) {
  // The open run: a compressed packet and the type 0 packets that continue it. For compressed, 0,
  // 0, other, rows 0 to 2 are analysed together when row 3 arrives, then row 3 alone.
  std::vector<int> group;
  for (int r : rows) {
    CMsgPacket& p = *m_packets[(size_t)r];
    if (!p.Decode()) {
      ShowMessage("解析选择项失败!");
      return false;
    }
    WORD type = p.GetMsgType();
    if (type == QT_COMPRESSED) {
      if (!group.empty()) AnalyseGroup(group);
      group.assign(1, r);
    } else if (type == 0) {
      // A continuation without a compressed packet before it cannot be unzipped.
      if (group.empty()) return false;
      group.push_back(r);
    } else {
      if (!group.empty()) AnalyseGroup(group);
      group.clear();
      AnalyseGroup({r});
    }
  }
  // A run still open after the last row is analysed here.
  return group.empty() ? true : AnalyseGroup(group);
}

bool CMsgDataDlg::AnalyseGroup(const std::vector<int>& rows) {
  if (rows.empty()) return true;
  std::vector<CMsgPacket*> packets;
  for (int r : rows) {
    CMsgPacket* p = m_packets[(size_t)r].get();
    if (!p->Decode()) {
      ShowMessage("解析选择项失败!");
      return false;
    }
    packets.push_back(p);
  }
  // Declared outside the branch because data points into it until the text is built.
  ZYNS::CBuffer plain;
  const BYTE* data;
  size_t len;
  if (packets[0]->GetMsgType() == QT_COMPRESSED) {
    if (!JoinAndUnzip(packets, plain)) {
      ShowMessage("解压缩数据失败");
      return false;
    }
    data = plain.GetBuf();
    len = plain.GetBufSize();
  } else {
    data = packets[0]->GetBody();
    len = packets[0]->GetBodySize();
  }
  // as the connection splits: a combined message behind an 8-byte inner head, else one message
  if (len > 9 && QGetU16(data + 8) == QT_COMBINED) {
    data += 8;
    len -= 8;
  }
  std::string text;
  DescribeMessage(data, len, text);
  // The result for the whole run goes to its first row.
  m_list.SetItemText(rows[0], 5, text.c_str());
  return true;
}

// Calls itself for the parts of a combined message and appends to text without clearing it, so two
// parts with counts 3 and 0 give "type|3|-type|0|-".
void CMsgDataDlg::DescribeMessage(const BYTE* msg, size_t len, std::string& text) {
  if (!msg || len < 2) return;
  WORD type = QGetU16(msg);
  if (type == QT_COMBINED) {
    DataParsing::ForEachCombinedPart(msg, len, [&](const BYTE* part, size_t l) { DescribeMessage(part, l, text); });
    return;
  }
  text += HexOfValue(type) + "|" + std::to_string(len >= 18 ? QGetU16(msg + 16) : 0) + "|-";
}

void CMsgDataDlg::Find(const std::string& text, bool down) {
  // A new text starts from the top; the same text goes on from the selection mark, so clicking a
  // row moves the starting point. With the mark on row 4, searching down starts at row 5.
  if (text != m_strFind) {
    m_nFindRow = -1;
    m_strFind = text;
  } else if (m_list.GetSelectionMark() >= 0) {
    m_nFindRow = m_list.GetSelectionMark();
  }
  int row = FindFrom(down ? m_nFindRow + 1 : m_nFindRow - 1, down);
  if (row >= 0) {
    SelectListRow(this, m_list, row);
    m_nFindRow = row;
  } else if (row == -1) {
    ShowMessage("查找结束");
  } else {
    ShowMessage("查找类容不能为空");
  }
}

int CMsgDataDlg::FindFrom(int row, bool down) {
  if (m_strFind.empty()) return -2;
  int n = m_list.GetItemCount();
  // A start outside the list ends the loop at once, so the search does not wrap around.
  for (; row >= 0 && row < n; row += down ? 1 : -1) {
    if (m_list.GetItemText(row, 2).Find(m_strFind.c_str()) >= 0) return row;
    if (m_list.GetItemText(row, 5).Find(m_strFind.c_str()) >= 0) return row;
  }
  return -1;
}

void CMsgDataDlg::OpenFindDialog() {
  CInputDlg dlg(this);
  dlg.m_strText = m_strFind.c_str();
  if (dlg.DoModal() == IDOK && !dlg.m_strText.IsEmpty()) Find(dlg.m_strText.GetString(), true);
}

void CMsgDataDlg::OnListKeyDown(UINT vk) {
  if (vk == VK_F3) {
    // GetKeyState is negative while a key is held: F3 searches down, Shift+F3 up.
    if (!m_strFind.empty()) Find(m_strFind, ::GetKeyState(VK_SHIFT) >= 0);
  } else if (vk == 'F' && ::GetKeyState(VK_CONTROL) < 0) {
    OpenFindDialog();
  }
}

void CMsgDataDlg::SendToMain(const std::vector<int>& rows) {
  HWND main = GetMainWindow();
  if (!main) return;
  for (int r : rows) {
    if ((size_t)r >= m_packets.size()) continue;
    // Converted to the base pointer before the cast to WPARAM, which drops the type. SendMessage
    // returns only after the window has handled the message, and the packet stays owned by
    // m_packets.
    ZYNS::CBuffer* packet = m_packets[(size_t)r].get();
    ::SendMessageA(main, rsp_data, (WPARAM)packet, 0);
  }
}

void CMsgDataDlg::OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  OnDblClk(((NMITEMACTIVATE*)pNMHDR)->iItem);
  *pResult = 0;
}

void CMsgDataDlg::OnListRClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  // TrackPopupMenu needs a popup, so the first submenu is taken. The chosen command comes back
  // through OnCommand.
  HMENU popup = m_hMenu ? ::GetSubMenu(m_hMenu, 0) : nullptr;
  if (!popup) return;
  POINT pt;
  ::GetCursorPos(&pt);
  ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
}

void CMsgDataDlg::OnListKey(NMHDR* pNMHDR, LRESULT* pResult) {
  OnListKeyDown(((NMLVKEYDOWN*)pNMHDR)->wVKey);
  *pResult = 0;
}
