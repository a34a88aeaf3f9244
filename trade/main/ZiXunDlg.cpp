#include "ZiXunDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CcJSON.h"
#include "CharsetConvert.h"
#include "DialogTemplates.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "HttpJson.h"
#include "SettingMgr.h"
#include "Timing.h"
#include "TradeContext.h"
#include "TradeJob.h"
#include "UISettingMgr.h"
#include "ZYControlsApp.h"
#include "scribex.h"

using namespace ZYNS;

namespace {

const UINT kMsgRunOnUi = WM_USER + 300;  // wParam: const std::function<void()>*
const int kListWidth = 300;
const int kMinPageSize = 10;
const size_t kMaxNameBytes = 160;  // GBK bytes of a file name: at most 240 bytes in UTF-8
constexpr auto kBack = static_cast<E_INSERT_FLAG>(2);

bool ReadWhole(const std::string& path, std::string& out) {
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char chunk[4096];
  DWORD n = 0;
  while (::ReadFile(f, chunk, sizeof chunk, &n, nullptr) && n > 0) out.append(chunk, n);
  ::CloseHandle(f);
  return true;
}

bool FileExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// One post to the news service: the GBK body sent as UTF-8, the reply back in GBK.
bool PostNews(const std::string& url, const std::string& body, std::string& reply, int& error) {
  CHttpJson http(url.c_str(), static_cast<uint16_t>(gSettingMgr.GetTimeOut()), false);
  http.SetProxy(gSettingMgr.GetProxy());
  if (!http.PostStringJson(body.c_str())) {
    error = http.GetErrorCode();
    return false;
  }
  const char* gbk = http.GetRspJson()->Ansi();
  reply = gbk ? gbk : "";
  return true;
}

// The text with every %title%, %datetime% and %content% replaced in one pass.
std::string FillTemplate(const std::string& text, const std::string& title, const std::string& time,
                         const std::string& content) {
  const struct {
    const char* key;
    const std::string* value;
  } keys[] = {{"%title%", &title}, {"%datetime%", &time}, {"%content%", &content}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& k : keys) {
      const size_t n = std::strlen(k.key);
      if (text.compare(i, n, k.key) == 0) {
        out += *k.value;
        i += n;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The GBK text with the characters a file name cannot hold replaced; double-byte characters
// are kept whole.
std::string SafeName(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
    } else if (c < 0x20 || c >= 0x80 || std::strchr("\\/:*?\"<>|", c)) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// At most limit bytes of the GBK text, never splitting a double-byte character.
std::string CutGbk(const std::string& text, size_t limit) {
  size_t end = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
    if (i + n > limit) break;
    i += n;
    end = i;
  }
  return text.substr(0, end);
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

HMODULE zixun::AddTemplates() {
  static const bool done = [] {
    trade_ui::AddPanelTemplate(IDD_ZIXUN_WEB, 300, 200);
    trade_ui::AddPanelTemplate(IDD_ZIXUN, 400, 260);
    trade_ui::AddPanelTemplate(IDD_ZIXUN_CHILD, 400, 240);
    return true;
  }();
  (void)done;
  return trade_ui::AddDialogTemplates();
}

std::string zixun::NewsTime(void* item) {
  CcJSONNode node(item);
  unsigned long long seconds = 0;
  if (node.IsNumber()) {
    const double v = node.GetFloat(0);
    seconds = v > 0 ? static_cast<unsigned long long>(v) : 0;
  } else if (node.IsString()) {
    seconds = std::strtoull(node.GetString(""), nullptr, 10);
  }
  SYSTEMTIME st{};
  CTiming::time_t_to_systime(static_cast<int64_t>(seconds), 0, &st);
  return global_func::FormatHourMinute(st);
}

bool zixun::ParseListReply(const char* reply, std::vector<Article>& articles, int& total, bool& totalRead) {
  totalRead = false;
  CcJSON doc;
  if (!reply || !doc.Parse(reply)) return false;
  CcJSONNode code(doc.FindItem("rsp_code"));
  if (!code.IsNumber() || code.GetFloat(0) != 1.0) return false;
  CcJSONNode data(doc.FindItem("data"));
  if (!data) return false;
  total = CcJSONNode(data.FindItem("total_page")).GetNumberEx(0);
  totalRead = true;
  CcJSONNode list(data.FindItem("list"));
  if (!list.IsArray()) return false;
  articles.clear();
  for (int i = 0; i < list.GetArraySize(); ++i) {
    CcJSONNode e(list.GetArrayItem(i));
    articles.push_back({CcJSONNode(e.FindItem("news_id")).GetStringEx(""),
                        CcJSONNode(e.FindItem("news_title")).GetStringEx(""), NewsTime(e.FindItem("news_time"))});
  }
  return true;
}

std::string zixun::FilterContent(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'r' && s[i + 2] == '\\' && s[i + 3] == '\n') {
      i += 2;  // the line feed is copied next
      continue;
    }
    out += s[i];
  }
  return out;
}

std::string zixun::ArticleFile(const std::string& folder, const std::string& id, const std::string& title) {
  const std::string ext = ".html";
  size_t limit = kMaxNameBytes;
  const size_t room = MAX_PATH - 1 > folder.size() + ext.size() ? MAX_PATH - 1 - folder.size() - ext.size() : 1;
  if (room < limit) limit = room;
  return folder + CutGbk(SafeName(id) + "_" + SafeName(title), limit) + ext;
}

// ---- CZiXunChildDlg ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZiXunChildDlg, CBaseDialog)

BEGIN_MESSAGE_MAP(CZiXunChildDlg, CBaseDialog)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_REGISTERED_MESSAGE(CZiXunList::sm_uMsgItemSelChange, OnItemSelChangeMsg)
ON_REGISTERED_MESSAGE(CZiXunList::sm_uMsgItemScrollState, OnItemScrollState)
ON_REGISTERED_MESSAGE(global_msg::view_refresh, OnViewRefresh)
ON_MESSAGE(kMsgRunOnUi, OnRunOnUi)
END_MESSAGE_MAP()

CZiXunChildDlg::CZiXunChildDlg(CWnd* parent, const std::string& name, const std::string& listUrl,
                               const std::string& contentUrl)
    : CBaseDialog(zixun::IDD_ZIXUN_CHILD, parent, em_option_esc | em_option_enter),
      m_strName(name),
      m_strListUrl(listUrl),
      m_strContentUrl(contentUrl) {
  zixun::AddTemplates();
}

CZiXunChildDlg::~CZiXunChildDlg() { delete m_pContent; }

BOOL CZiXunChildDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CWnd::ModifyStyle(0, WS_CLIPCHILDREN);
  CRect client;
  GetClientRect(&client);
  CRect left = client;
  left.right = left.left + kListWidth;
  m_list.Create(this, left, zixun::IDC_ZIXUN_LIST);
  m_pContent = new CIeWebDlg(this, zixun::IDD_ZIXUN_WEB);
  if (m_pContent->Create(zixun::IDD_ZIXUN_WEB, this)) m_pContent->ShowWindow(SW_SHOW);
  RECT area = client;
  if (CWndSplitterGrid* root = m_splitter.Init(&area, m_hWnd, CSplitterGrid::E_GRID_HORZ)) {
    root->InsertChildGrid(nullptr, kBack, CSplitterGrid::E_GRID_VERT, kListWidth, m_list.m_hWnd);
    root->InsertChildGrid(nullptr, kBack, CSplitterGrid::E_GRID_VERT, client.Width() - kListWidth,
                          m_pContent->m_hWnd);
    m_splitter.SetGdi();
    m_bSplitter = true;
  }
  clibc_mgr.Subscribe(global_msg::view_refresh, m_hWnd);
  return TRUE;
}

LRESULT CZiXunChildDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CBaseDialog::WindowProc(message, wParam, lParam);
  if (m_bSplitter) m_splitter.WindowProc(message, wParam, lParam);
  return result;
}

void CZiXunChildDlg::DoUpdateGDI() {
  if (m_bSplitter) m_splitter.SetGdi();
  CBaseDialog::DoUpdateGDI();
}

void CZiXunChildDlg::OnDestroy() {
  m_bClosing = true;
  CBaseDialog::OnDestroy();  // cancels the first load, or waits for it
  if (::IsWindow(m_list.m_hWnd)) m_list.DestroyWindow();
  if (m_pContent && ::IsWindow(m_pContent->m_hWnd)) m_pContent->DestroyWindow();
  if (m_bSplitter) m_splitter.Destroy();
  m_bSplitter = false;
  clibc_mgr.Unsubscribe(global_msg::view_refresh, m_hWnd);
}

void CZiXunChildDlg::OnTimer(UINT_PTR id) {
  if (id == 1000) KillTimer(id);
  CBaseDialog::OnTimer(id);
}

void CZiXunChildDlg::RunOnUi(const std::function<void()>& fn) {
  if (m_bClosing || !::IsWindow(m_hWnd)) return;
  if (::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId())
    fn();
  else
    ::SendMessageA(m_hWnd, kMsgRunOnUi, reinterpret_cast<WPARAM>(&fn), 0);
}

LRESULT CZiXunChildDlg::OnRunOnUi(WPARAM wParam, LPARAM) {
  if (!m_bClosing && wParam) (*reinterpret_cast<const std::function<void()>*>(wParam))();
  return 0;
}

void CZiXunChildDlg::QueueFirstLoad() {
  if (m_bFirstLoadQueued) return;
  m_bFirstLoadQueued = true;
  gThreadedJobQ.addJob(new CJobEx<CZiXunChildDlg>(this, 0), m_hWnd);
}

void CZiXunChildDlg::JobExecute(CJob* job) {
  auto* ex = static_cast<CJobEx<CZiXunChildDlg>*>(job);
  if (m_bClosing || !::IsWindow(m_hWnd)) return;
  if (ex->GetParam() == 0) ReloadList();
}

std::string CZiXunChildDlg::ReadSetting(const std::string& rel) const {
  std::string text;
  if (!ReadWhole(ui_setting_mgr.GetSettingPath() + rel, text)) return "";
  return text;
}

void CZiXunChildDlg::ReloadList() {
  int pageSize = kMinPageSize;
  RunOnUi([&] {
    m_list.Clear();
    m_list.Invalidate(FALSE);
    pageSize = m_list.GetPageRows();
  });
  if (pageSize < kMinPageSize) pageSize = kMinPageSize;
  m_nTotalPage = 0;
  m_nNextPage = 1;
  m_nPageSize = pageSize;
  while (!m_bClosing) {
    if (!RequestListData()) break;
    if (++m_nNextPage > m_nTotalPage) break;
    int count = 0;
    RunOnUi([&] { count = m_list.GetItemCount(); });
    if (count >= pageSize) break;
  }
  RunOnUi([&] {
    if (m_list.GetItemCount() > 0) m_list.MoveSelection(true);
  });
}

bool CZiXunChildDlg::RequestListData() {
  CcJSON request;
  const std::string text = ReadSetting("Json\\" + m_strName + "\\list.json");
  if (text.empty() || !request.Parse(text.c_str())) return false;
  CcJSONNode count(request.FindItem("count"));
  if (!count) return false;
  count.Set(m_nPageSize.load());
  CcJSONNode page(request.FindItem("page"));
  if (!page) return false;
  page.Set(m_nNextPage.load());
  const char* body = request.GetJson();
  if (!body) return false;
  SXL_LOG("sys", 4, "资讯列表请求,%s", body);
  std::string reply;
  int error = 0;
  if (!PostNews(m_strListUrl, body, reply, error)) {
    SXL_LOG("sys", 1, "资讯列表请求失败,错误码:%d", error);
    return false;
  }
  SXL_LOG("sys", 4, "资讯列表响应,%s", reply.c_str());
  std::vector<zixun::Article> articles;
  int total = 0;
  bool totalRead = false;
  const bool ok = zixun::ParseListReply(reply.c_str(), articles, total, totalRead);
  if (totalRead) m_nTotalPage = total;
  if (!ok) return false;
  bool appended = false;
  RunOnUi([&] {
    for (const zixun::Article& a : articles) {
      CZiXunItem* item = m_list.NewItem();
      item->m_strTitle = a.title;
      item->m_strNewsId = a.id;
      item->m_strTime = a.time;
      m_list.InsertItem(item, -1);
    }
    m_list.Invalidate(FALSE);
    appended = true;
  });
  return appended;
}

LRESULT CZiXunChildDlg::OnItemSelChangeMsg(WPARAM wParam, LPARAM) {
  auto* item = reinterpret_cast<CZiXunItem*>(wParam);
  if (item && m_list.IsListed(item)) OnListItemSelChange(item);
  return 0;
}

LRESULT CZiXunChildDlg::OnItemScrollState(WPARAM wParam, LPARAM) {
  if (wParam != 1) return 0;
  if (m_nNextPage > m_nTotalPage) {
    gTradeContext.MessageBox("已经没有数据了!", m_hWnd);
    return 0;
  }
  if (RequestListData()) ++m_nNextPage;
  return 0;
}

LRESULT CZiXunChildDlg::OnViewRefresh(WPARAM, LPARAM) {
  if (IsWindowVisible()) ReloadList();
  return 0;
}

std::string CZiXunChildDlg::ArticlePath(const CZiXunItem* item) const {
  return zixun::ArticleFile(ui_setting_mgr.GetTempPathA() + "zixun\\", item->m_strNewsId, item->m_strTitle);
}

void CZiXunChildDlg::Navigate(const std::string& path) {
  if (m_pContent) m_pContent->GetBrowser().Navigate(path.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void CZiXunChildDlg::OnListItemSelChange(CZiXunItem* item) {
  if (!item) return;
  const std::string cache = ui_setting_mgr.GetTempPathA();
  const std::string folder = cache + "zixun\\";
  if (!FolderExists(cache)) ::CreateDirectoryA(cache.c_str(), nullptr);  // a fresh installation has none
  if (!FolderExists(folder)) ::CreateDirectoryA(folder.c_str(), nullptr);
  if (!FolderExists(folder)) {
    gTradeContext.MessageBox("创建资讯缓存文件夹失败，请使用管理员权限登录", m_hWnd);
    return;
  }
  const std::string file = ArticlePath(item);
  if (FileExists(file)) return Navigate(file);

  const std::string templ = ui_setting_mgr.GetSettingPath() + "Json\\" + m_strName + "\\content.json";
  std::string text;
  if (!ReadWhole(templ, text)) {
    char msg[MAX_PATH + 32];
    snprintf(msg, sizeof msg, "打开[%s]失败!", templ.c_str());
    gTradeContext.MessageBox(msg, m_hWnd);
    return;
  }
  CcJSON request;
  if (!request.Parse(text.c_str())) return;
  CcJSONNode id(request.FindItem("news_id"));
  if (id.IsString()) id.Set(item->m_strNewsId.c_str());
  const char* body = request.GetJson();
  SXL_LOG("sys", 4, "资讯内容请求,%s", body ? body : "");
  std::string reply;
  int error = 0;
  if (!PostNews(m_strContentUrl, body ? body : "", reply, error)) {
    SXL_LOG("sys", 1, "资讯内容请求失败,错误码:%d", error);
    return Navigate(file);
  }
  SXL_LOG("sys", 4, "资讯内容响应,%s", reply.c_str());
  CcJSON answer;
  if (!answer.Parse(reply.c_str())) return Navigate(file);
  CcJSONNode list(CcJSONNode(answer.FindItem("data")).FindItem("list"));
  if (!list.IsArray() || list.GetArraySize() < 1) return Navigate(file);
  CcJSONNode first(list.GetArrayItem(0));
  const std::string title = CcJSONNode(first.FindItem("news_title")).GetStringEx("");
  const std::string content = zixun::FilterContent(CcJSONNode(first.FindItem("news_content")).GetStringEx(""));

  std::string page;
  if (!ReadWhole(ui_setting_mgr.GetSettingPath() + "zixun_template.dat", page)) {
    gTradeContext.MessageBox("打开资讯详情模板失败!", m_hWnd);
    return;
  }
  // written beside the article and renamed over it, so no partial article is ever shown
  const std::string temp = file + ".tmp";
  HANDLE f = ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    gTradeContext.MessageBox("打开资讯详情文件失败!", m_hWnd);
    return;
  }
  const std::string filled = FillTemplate(page, title, item->m_strTime, content);
  CCharsetConvert utf8(filled.c_str(), CCharsetConvert::TYPE_ANSI);
  const char* bytes = filled.empty() ? "" : utf8.Utf8();
  const std::string out = bytes ? bytes : filled;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) &&
                  written == out.size();
  ::CloseHandle(f);
  if (!ok || !::MoveFileExA(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileA(temp.c_str());
    gTradeContext.MessageBox("打开资讯详情文件失败!", m_hWnd);
    return;
  }
  Navigate(file);
}

// ---- CZiXunDlg -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZiXunDlg, CTabDlg)

BEGIN_MESSAGE_MAP(CZiXunDlg, CTabDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CZiXunDlg::CZiXunDlg(CWnd* parent) : CTabDlg(parent) { zixun::AddTemplates(); }

CZiXunDlg::~CZiXunDlg() {
  for (CZiXunChildDlg* page : m_pages) delete page;
}

BOOL CZiXunDlg::OnInitDialog() {
  CTabDlg::OnInitDialog();
  InitPages();
  return TRUE;
}

void CZiXunDlg::InitPages() {
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(13);
  if (!cfg) {
    gTradeContext.MessageBox("初始化资讯配置失败", m_hWnd);
    return;
  }
  for (const CString& value : cfg->Get()) {
    std::vector<std::string> pieces;
    std::string text = value.GetString();
    for (size_t at = 0;;) {
      const size_t comma = text.find(',', at);
      pieces.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if (pieces.size() < 3) continue;
    auto* page = new CZiXunChildDlg(this, pieces[0], pieces[1], pieces[2]);
    if (!page->Create(zixun::IDD_ZIXUN_CHILD, this)) {
      delete page;
      continue;
    }
    page->SetWindowText(pieces[0].c_str());
    AddPage(page);
    m_pages.push_back(page);
  }
  SelectCfgPage();
  UpdateSize();
}

void CZiXunDlg::OnSelectPage(CWnd* page) {
  if (m_bClosing) return;
  if (auto* child = dynamic_cast<CZiXunChildDlg*>(page)) child->QueueFirstLoad();
}

void CZiXunDlg::OnDestroy() {
  m_bClosing = true;
  CTabDlg::OnDestroy();  // the strip empties first: its tabs name the pages
  for (CZiXunChildDlg* page : m_pages) {
    if (::IsWindow(page->m_hWnd)) page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
}

// ---- exports -------------------------------------------------------------------------------

HWND GetZiXunWnd(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (hZiXunWnd) return hZiXunWnd;
  auto* dlg = new CZiXunDlg(CWnd::FromHandle(parent));
  if (!dlg->Create(zixun::IDD_ZIXUN, CWnd::FromHandle(parent))) {
    delete dlg;
    return nullptr;
  }
  hZiXunWnd = dlg->m_hWnd;
  return hZiXunWnd;
}

void DestroyZiXunWnd() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HWND wnd = hZiXunWnd;
  hZiXunWnd = nullptr;
  auto* dlg = wnd ? dynamic_cast<CZiXunDlg*>(CWnd::FromHandlePermanent(wnd)) : nullptr;
  if (!dlg) return;  // a window of another kind is only forgotten
  if (::IsWindow(wnd)) dlg->DestroyWindow();
  delete dlg;
}
