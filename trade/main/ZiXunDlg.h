// The news window: a tab dialog with one page per category of frame entry 13. A page lists the
// category's articles (CZiXunList) beside a web view of the selected one; lists and articles
// come from the news service by JSON posts built from the category's request templates, and an
// article is written once as an HTML file into the cache folder zixun\ and shown from there.
// UI thread unless said.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "BaseDialog.h"
#include "IeWebDlg.h"
#include "MThreadedJobQ.h"
#include "TabDlg.h"
#include "WndSplitterMgr.h"
#include "ZYTradeDef.h"
#include "ZiXunList.h"

namespace zixun {

enum : UINT {
  IDD_ZIXUN = 536,        // CZiXunDlg
  IDD_ZIXUN_CHILD = 537,  // CZiXunChildDlg
  IDD_ZIXUN_WEB = 135,    // the page's CIeWebDlg
  IDC_ZIXUN_LIST = 1001,
};

// One article of a list reply.
struct Article {
  std::string id, title, time;
};

// Adds templates 135, 536 and 537 once; the module they are registered under.
HMODULE AddTemplates();
// A list reply (GBK JSON): false unless "rsp_code" is the number 1, "data" exists and
// "data"."list" is an array. total is set from "data"."total_page" once "data" exists.
bool ParseListReply(const char* reply, std::vector<Article>& articles, int& total, bool& totalRead);
// "news_time" seconds since 1970 UTC as local "HH:MM"; a missing or non-numeric value is 0.
std::string NewsTime(void* item);
// Drops every backslash, "r", backslash run that stands right before a line feed.
std::string FilterContent(const std::string& content);
// The article file inside folder: id + "_" + title + ".html" with the characters a file
// name cannot hold replaced by "_", cut at a GBK character boundary to fit a path.
std::string ArticleFile(const std::string& folder, const std::string& id, const std::string& title);

}  // namespace zixun

class CZiXunChildDlg : public ZYNS::CBaseDialog {
  DECLARE_DYNAMIC(CZiXunChildDlg)

 public:
  CZiXunChildDlg(CWnd* parent, const std::string& name, const std::string& listUrl, const std::string& contentUrl);
  ~CZiXunChildDlg() override;

  // Queues the first load once (a job on gThreadedJobQ guarded for this window).
  void QueueFirstLoad();
  // Executer thread: the first load (the list is filled on the UI thread by sends).
  void JobExecute(CJob* job);
  void JobDelete(CJob* job) { delete job; }
  // Any thread: clears the list and requests pages until it holds a page size of items or the
  // pages run out, then selects the first item.
  void ReloadList();
  // Any thread: one list request for the next page; true when its articles were appended.
  bool RequestListData();
  // Shows the item's article: from its cache file, else requested first.
  void OnListItemSelChange(CZiXunItem* item);

  CZiXunList& GetList() { return m_list; }
  CIeWebDlg* GetContent() { return m_pContent; }
  const std::string& GetName() const { return m_strName; }
  int GetNextPage() const { return m_nNextPage.load(); }
  int GetTotalPage() const { return m_nTotalPage.load(); }
  int GetPageSize() const { return m_nPageSize.load(); }
  bool IsFirstLoadQueued() const { return m_bFirstLoadQueued; }
  // The article file the item is shown from.
  std::string ArticlePath(const CZiXunItem* item) const;

  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return FALSE; }
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnItemSelChangeMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnItemScrollState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRunOnUi(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // Runs fn on the UI thread (a send from another thread); nothing once the page is closing.
  void RunOnUi(const std::function<void()>& fn);
  // The template's JSON text, or "" when it cannot be read.
  std::string ReadSetting(const std::string& rel) const;
  void Navigate(const std::string& path);

  CZiXunList m_list;
  CIeWebDlg* m_pContent = nullptr;
  std::string m_strName;
  std::string m_strListUrl;
  std::string m_strContentUrl;
  std::atomic<int> m_nNextPage{0};
  std::atomic<int> m_nTotalPage{0};
  std::atomic<int> m_nPageSize{0};
  ZYNS::CWndSplitterMgr m_splitter;
  bool m_bSplitter = false;
  bool m_bFirstLoadQueued = false;
  std::atomic<bool> m_bClosing{false};
};

class CZiXunDlg : public CTabDlg {
  DECLARE_DYNAMIC(CZiXunDlg)

 public:
  explicit CZiXunDlg(CWnd* parent);
  ~CZiXunDlg() override;

  // Builds one page per value of frame entry 13 with at least three pieces.
  virtual void InitPages();
  void OnSelectPage(CWnd* page) override;
  const std::vector<CZiXunChildDlg*>& GetPages() const { return m_pages; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override { CTabDlg::DoDataExchange(pDX); }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<CZiXunChildDlg*> m_pages;
  bool m_bClosing = false;  // from WM_DESTROY: a page the strip selects while it empties loads nothing
};

extern "C" {
// The news window under parent, made on the first call; the same window until destroyed.
ZYTRADE_API HWND GetZiXunWnd(HWND parent);
// Destroys and deletes the news window; hZiXunWnd is null afterwards in any case.
ZYTRADE_API void DestroyZiXunWnd();
}
