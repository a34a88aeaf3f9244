/*
 * Turns the layout document into a live tree of splitter grids and writes that tree back. Load
 * hands the grid of the "view" client to Build; BuildSplitterTree walks its nodes, parses a known
 * element into a short-lived config object and copies the fields into a grid, a tab dialog or a
 * pane obtained from the parent window. A grid refers to what it shows through m_pContent, which
 * placing, saving and releasing share. When a pane is released, that pointer moves to the grid's
 * own m_place until a new pane takes over.
 */
#include "TradeSplitter.h"

#include <strings.h>

#include <cstdlib>
#include <vector>

#include "GlobalMsg.h"
#include "TabDlg.h"
#include "TextHelper.h"
#include "TradeContext.h"
#include "UISettingMgr.h"
#include "XmlCfgBase.h"
#include "ZYControlsApp.h"

namespace {

// A missing attribute gives "", not null, because pugixml's empty attribute handle answers value()
// that way; the parsers below rely on it.
const char* Attr(const pugi::xml_node& node, const char* name) {
  return FindAttributeNoCase(node, name).value();
}

bool HasAttr(const pugi::xml_node& node, const char* name) { return !FindAttributeNoCase(node, name).empty(); }

// Reads the leading number and ignores the rest: "12px" gives 12, while null, "" and "abc" give 0.
int ToInt(const char* text) { return static_cast<int>(std::strtol(text ? text : "", nullptr, 10)); }

bool IsElement(const pugi::xml_node& node, const char* name) {
  return node && node.type() == pugi::node_element && strcasecmp(node.name(), name) == 0;
}

// Appends without looking for an existing attribute of that name, so the node has to be a new one.
void Put(pugi::xml_node& node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

void Put(pugi::xml_node& node, const char* name, int value) { Put(node, name, std::to_string(value)); }

}  // namespace

pugi::xml_attribute FindAttributeNoCase(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (strcasecmp(a.name(), name) == 0) return a;
  return pugi::xml_attribute();
}

void CCfgStructBase::ParseNode(const pugi::xml_node& node) { m_strName = node.name(); }

void CCfgStructBase::SaveNode(pugi::xml_node& node) { node.set_name(m_strElement.c_str()); }

void CCfgFrame::ParseNode(const pugi::xml_node& node) {
  CCfgStructBase::ParseNode(node);
  // The third and fourth numbers land in right and bottom but mean width and height, so
  // m_rect.Width() is not the window's width: for 100, 50, 800, 600 it would give 700.
  const CRect r = ZYNS::FormatStrToRect(Attr(node, "rect"));
  m_rect.SetRect(r.left, r.top, r.right, r.bottom);
  m_bMaxShow = ToInt(Attr(node, "max_show")) != 0;
}

void CCfgFrame::SaveNode(pugi::xml_node& node) {
  CCfgStructBase::SaveNode(node);
  Put(node, "rect", ZYNS::FormatRectToStr(m_rect));
  Put(node, "max_show", m_bMaxShow ? 1 : 0);
}

void CCfgClient::ParseNode(const pugi::xml_node& node) {
  CCfgStructBase::ParseNode(node);
  m_strId = Attr(node, "id");
  m_nHeight = ToInt(Attr(node, "height"));
}

void CCfgClient::SaveNode(pugi::xml_node& node) {
  CCfgStructBase::SaveNode(node);
  Put(node, "id", m_strId);
  Put(node, "height", m_nHeight);
}

void CCfgGrid::ParseNode(const pugi::xml_node& node) {
  CCfgStructBase::ParseNode(node);
  m_nLayout = ToInt(Attr(node, "layout"));
  m_szSize = ZYNS::FormatStrToSIZE(Attr(node, "size"));
  m_szMinSize = ZYNS::FormatStrToSIZE(Attr(node, "min_size"));
  m_nZoomMode = ToInt(Attr(node, "zoom_mode"));
  // Without the attribute the id becomes -1; ToInt would turn the missing text into 0, which looks
  // like a real id.
  m_nId = HasAttr(node, "id") ? ToInt(Attr(node, "id")) : -1;
  m_nHide = ToInt(Attr(node, "hide"));
}

void CCfgGrid::SaveNode(pugi::xml_node& node) {
  CCfgStructBase::SaveNode(node);
  Put(node, "layout", m_nLayout);
  Put(node, "size", ZYNS::FormatSIZEToStr(m_szSize));
  Put(node, "min_size", ZYNS::FormatSIZEToStr(m_szMinSize));
  Put(node, "zoom_mode", m_nZoomMode);
  Put(node, "id", m_nId);
  Put(node, "hide", m_nHide);
}

void CCfgTab::ParseNode(const pugi::xml_node& node) {
  CCfgStructBase::ParseNode(node);
  m_strSelect = Attr(node, "select");
}

void CCfgTab::SaveNode(pugi::xml_node& node) {
  CCfgStructBase::SaveNode(node);
  Put(node, "select", m_strSelect);
}

void CCfgWnd::ParseNode(const pugi::xml_node& node) {
  CCfgStructBase::ParseNode(node);
  m_strOrderId = Attr(node, "order_id");
  m_strName = Attr(node, "name");
}

void CCfgWnd::SaveNode(pugi::xml_node& node) {
  CCfgStructBase::SaveNode(node);
  Put(node, "order_id", m_strOrderId);
  Put(node, "name", m_strName);
}

CCfgStructBase* CreateCfgNode(const char* name) {
  if (!name) return nullptr;
  if (strcasecmp(name, "frame") == 0) return new CCfgFrame;
  if (strcasecmp(name, "client") == 0) return new CCfgClient;
  if (strcasecmp(name, "grid") == 0) return new CCfgGrid;
  if (strcasecmp(name, "tab") == 0) return new CCfgTab;
  if (strcasecmp(name, "wnd") == 0) return new CCfgWnd;
  return nullptr;
}

// ---- grid and manager -----------------------------------------------------------------------

CTradeSplitterGrid::CTradeSplitterGrid(CTradeSplitterMgr* mgr) { SetMgr(mgr); }

// A cross-cast: m_pContent points at the layout part of a tab dialog or pane, and the CWnd part of
// the same object is wanted. For m_place the result is null, so a grid waiting for a pane has no
// window to place.
CWnd* CTradeSplitterGrid::ContentWnd() const { return dynamic_cast<CWnd*>(m_pContent); }

ZYNS::CSplitterGrid* CTradeSplitterMgr::CreateGrid() { return new CTradeSplitterGrid(this); }

void CTradeSplitterMgr::DestroyGrid(ZYNS::CSplitterGrid* grid) {
  auto* g = dynamic_cast<CTradeSplitterGrid*>(grid);
  // Other content must not be deleted here; m_place, for one, is a member of the grid itself.
  if (g && dynamic_cast<CTabDlg*>(g->m_pContent)) {
    CWnd* wnd = g->ContentWnd();
    if (wnd && ::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
    delete g->m_pContent;
    g->m_pContent = nullptr;
  }
  delete grid;
}

ZYNS::CSplitterGrid* CTradeSplitterMgr::Build(const pugi::xml_node& gridNode, CWnd* parent) {
  if (GetRootGrid()) return GetRootGrid();
  // Both parents have to be set before the tree is built: tab dialogs are created under m_pParent,
  // and panes are requested from the window handle.
  m_pParent = parent;
  SetParentWnd(parent ? parent->m_hWnd : nullptr);
  ZYNS::CSplitterGrid* root = BuildSplitterTree(this, gridNode, nullptr);
  if (root) {
    ScaleFrom(root);
    SetRootGrid(root);
  }
  return root;
}

void CTradeSplitterMgr::ScaleFrom(ZYNS::CSplitterGrid* grid) {
  grid->CalcChildScale();
  for (int i = 0; i < grid->GetChildCount(); ++i) {
    ZYNS::CSplitterGrid* c = grid->GetChild(i);
    if (c && !c->IsHide()) ScaleFrom(c);
  }
}

// Recurses over the node's children; the return value matters to the top call alone. Text nodes
// and unknown elements add nothing themselves, but their children are still built under the same
// parent.
ZYNS::CSplitterGrid* BuildSplitterTree(CTradeSplitterMgr* mgr, const pugi::xml_node& node,
                                       ZYNS::CSplitterGrid* parent) {
  if (!mgr || !node) return parent;
  std::unique_ptr<CCfgStructBase> cfg;
  if (node.type() == pugi::node_element) cfg.reset(CreateCfgNode(node.name()));
  if (cfg) cfg->ParseNode(node);
  ZYNS::CSplitterGrid* result = parent;
  ZYNS::CSplitterGrid* under = parent;
  auto* enclosing = dynamic_cast<CTradeSplitterGrid*>(parent);
  bool buildChildren = true;
  if (auto* g = dynamic_cast<CCfgGrid*>(cfg.get())) {
    auto* grid = static_cast<CTradeSplitterGrid*>(mgr->CreateGrid());
    static_cast<CCfgGrid&>(*grid) = *g;
    grid->SetWidth(g->m_szSize.cx);
    grid->SetHeight(g->m_szSize.cy);
    grid->SetType(g->m_nLayout);
    grid->SetHide(g->m_nHide);
    grid->SetZoomMode(g->m_nZoomMode);
    if (parent)
      parent->InsertChildGrid(nullptr, grid, ZYNS::em_insert_after);
    else
      result = grid;
    under = grid;
  } else if (auto* t = dynamic_cast<CCfgTab*>(cfg.get())) {
    // A tab adds no grid level: under stays the enclosing grid, so the wnd nodes inside the tab
    // find it through enclosing->m_pContent.
    if (enclosing) {
      auto* tab = new CTabDlg(nullptr);
      static_cast<CCfgTab&>(*tab) = *t;
      tab->Create(CTabDlg::IDD, mgr->m_pParent);
      enclosing->m_pContent = tab;
    } else {
      buildChildren = false;  // a tab outside any grid has no place
    }
  } else if (auto* w = dynamic_cast<CCfgWnd*>(cfg.get())) {
    // SendMessage returns after the window has handled the query, so q can live on the stack and
    // pWnd is read right away. An absent or non-numeric order id becomes 0 and is not asked for.
    TradeChildWndQuery q{ToInt(w->m_strOrderId.c_str()), nullptr};
    if (q.nId > 0 && mgr->GetParentWnd() && global_msg::get_trade_childwnd)
      ::SendMessageA(mgr->GetParentWnd(), global_msg::get_trade_childwnd, 0, reinterpret_cast<LPARAM>(&q));
    // The answer must be a window that also derives from CCfgWnd; otherwise the grid is left as it
    // was.
    auto* pane = dynamic_cast<CCfgWnd*>(q.pWnd);
    if (pane && enclosing) {
      pane->m_strOrderId = w->m_strOrderId;
      pane->m_strName = w->m_strName;
      q.pWnd->SetWindowText(w->m_strName.c_str());
      // The pane becomes a page when the grid already holds a tab; otherwise it becomes the
      // content itself, replacing an earlier one.
      if (auto* tab = dynamic_cast<CTabDlg*>(enclosing->m_pContent)) {
        tab->AddPage(q.pWnd);
        tab->SelectCfgPage();
      } else
        enclosing->m_pContent = pane;
    }
  }
  cfg.reset();
  if (buildChildren)
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) BuildSplitterTree(mgr, c, under);
  return result;
}

void CTradeSplitterMgr::Save(pugi::xml_node& node) {
  auto* root = dynamic_cast<CTradeSplitterGrid*>(GetRootGrid());
  if (root) SaveGrid(root, node);
}

void CTradeSplitterMgr::SaveGrid(CTradeSplitterGrid* grid, pugi::xml_node& node) {
  pugi::xml_node el = node.append_child("grid");
  // The config fields may still hold loaded values, so size, layout and hide state are taken from
  // the live grid before writing. Zoom mode and id are written as they stand in the fields.
  grid->m_szSize = CSize(grid->GetWidth(), grid->GetHeight());
  grid->m_nLayout = grid->GetType();
  CSize minSize;
  grid->GetMinSize(minSize);
  grid->m_szMinSize = minSize;
  grid->CCfgGrid::m_nHide = grid->IsHide() ? 1 : 0;
  grid->CCfgGrid::SaveNode(el);
  if (grid->m_pContent) {
    // "wnd" is a provisional name: the base SaveNode renames the element to the content's own
    // m_strElement.
    pugi::xml_node content = el.append_child("wnd");
    grid->m_pContent->SaveNode(content);
  }
  for (int i = 0; i < grid->GetChildCount(); ++i)
    if (auto* c = dynamic_cast<CTradeSplitterGrid*>(grid->GetChild(i))) SaveGrid(c, el);
}

CTradeSplitterGrid* CTradeSplitterMgr::FindIn(ZYNS::CSplitterGrid* grid, int id) {
  auto* g = dynamic_cast<CTradeSplitterGrid*>(grid);
  if (!g) return nullptr;
  if (g->m_nId == id) return g;
  for (int i = 0; i < g->GetChildCount(); ++i)
    if (CTradeSplitterGrid* f = FindIn(g->GetChild(i), id)) return f;
  return nullptr;
}

CTradeSplitterGrid* CTradeSplitterMgr::FindGrid(int id) { return FindIn(GetRootGrid(), id); }

void CTradeSplitterMgr::ShowGrid(int id, BOOL show) {
  CTradeSplitterGrid* g = FindGrid(id);
  if (!g) return;
  // Two states change together: HideGrid acts on the splitter, while the config flag is what
  // IsGridShown reads.
  HideGrid(g, !show);
  g->CCfgGrid::m_nHide = show ? 0 : 1;
}

bool CTradeSplitterMgr::IsGridShown(int id) {
  CTradeSplitterGrid* g = FindGrid(id);
  return g && g->CCfgGrid::m_nHide == 0;
}

namespace {

// Shows the grid's window at its rectangle, or hides it when the grid has no room.
void PlaceContent(CTradeSplitterGrid* g) {
  CWnd* wnd = g ? g->ContentWnd() : nullptr;
  if (!wnd || !::IsWindow(wnd->m_hWnd)) return;
  CRect r;
  g->GetShowRect(r);
  if (r.IsRectEmpty() || g->GetChildCount() > 0 || g->IsHide()) {
    wnd->ShowWindow(SW_HIDE);
    return;
  }
  if (!wnd->IsWindowVisible()) wnd->ShowWindow(SW_SHOW);
  CRect cur;
  wnd->GetWindowRect(&cur);
  // GetWindowRect gives screen coordinates; they are converted to the parent's client area to
  // compare with r, and an unchanged rectangle then causes no move.
  if (CWnd* p = wnd->GetParent()) p->ScreenToClient(&cur);
  if (cur != r) wnd->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

template <class F>
void ForEachGrid(ZYNS::CSplitterGrid* grid, F&& f) {
  if (!grid) return;
  if (auto* g = dynamic_cast<CTradeSplitterGrid*>(grid)) f(g);
  for (int i = 0; i < grid->GetChildCount(); ++i) ForEachGrid(grid->GetChild(i), f);
}

}  // namespace

void CTradeSplitterMgr::PlacePanes(WPARAM wParam) {
  auto* u = reinterpret_cast<ZYNS::MSGSplitterUpdate*>(wParam);
  if (!u) return;
  auto place = [](ZYNS::CSplitterGrid** grids, int count) {
    for (int i = 0; grids && i < count; ++i) PlaceContent(dynamic_cast<CTradeSplitterGrid*>(grids[i]));
  };
  place(u->pGrids, u->nCount);
  place(u->pGrids2, u->nCount2);
}

void CTradeSplitterMgr::ReleasePane(CWnd* wnd) {
  // Must run while the pane is still whole, as the cast and the copy both read it. A pane shown as
  // a tab page is not a grid's m_pContent, so the grids stay as they are.
  auto* pane = dynamic_cast<CCfgWnd*>(wnd);
  if (!pane) return;
  ForEachGrid(GetRootGrid(), [pane](CTradeSplitterGrid* g) {
    if (g->m_pContent != pane) return;
    g->m_place = *pane;
    g->m_place.m_pTabPage = nullptr;
    g->m_pContent = &g->m_place;
  });
}

bool CTradeSplitterMgr::RestorePane(int orderId, CWnd* wnd) {
  auto* pane = dynamic_cast<CCfgWnd*>(wnd);
  if (!pane || !::IsWindow(wnd->m_hWnd)) return false;
  CTradeSplitterGrid* place = nullptr;
  ForEachGrid(GetRootGrid(), [&](CTradeSplitterGrid* g) {
    // Compared as numbers, so "07" matches 7. The first waiting grid in tree order wins;
    // m_pContent pointing at m_place is the sign that it waits.
    if (!place && g->m_pContent == &g->m_place && ToInt(g->m_place.m_strOrderId.c_str()) == orderId) place = g;
  });
  if (!place) return false;
  pane->m_strOrderId = place->m_place.m_strOrderId;
  pane->m_strName = place->m_place.m_strName;
  wnd->SetWindowText(pane->m_strName.c_str());
  place->m_pContent = pane;
  PlaceContent(place);
  return true;
}

// ---- file ----------------------------------------------------------------------------------

namespace trade_layout {

std::string DefaultPath() {
  std::string dir = ZYNS::ui_setting_mgr.GetSettingPath();
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir + "trade_splitter.xml";
}

int Load(const std::string& path, CTradeSplitterMgr& mgr, CWnd* main) {
  int result = 0;
  pugi::xml_document doc;
  if (ZYNS::cfgio::LoadDocument(path.c_str(), doc) == 0) {
    pugi::xml_node frameNode = doc.document_element();
    if (IsElement(frameNode, "frame")) {
      CCfgFrame frame;
      frame.ParseNode(frameNode);
      // The client elements must come first: the loop ends at the first node that is not a client.
      for (pugi::xml_node c = frameNode.first_child(); IsElement(c, "client"); c = c.next_sibling()) {
        CCfgClient client;
        client.ParseNode(c);
        if (client.m_strId != "view") continue;
        pugi::xml_node grid = c.first_child();
        // The grid has to be the client's first child, which is where Save puts it; otherwise no
        // later client is tried.
        if (!IsElement(grid, "grid")) break;
        if (mgr.Build(grid, main)) result = 1;
        if (result && ::GetSystemMetrics(SM_CYSCREEN) <= 768 && main) {
          main->SendMessage(WM_USER + 3, 11, 0);
          main->SendMessage(WM_USER + 3, 12, 0);
        }
        break;
      }
    }
  }
  // Sent on every path, so listeners hear of it even when the file could not be loaded.
  ZYNS::clibc_mgr.Broadcast(::splitter_init, 0, 0, false);
  return result;
}

int Save(const std::string& path, CTradeSplitterMgr& mgr, CWnd* main) {
  // Without a tree the user's file stays: a failed load must not cost the saved layout.
  if (!mgr.GetRootGrid()) return 0;
  pugi::xml_document doc;
  pugi::xml_node frameNode = doc.append_child("frame");
  CCfgFrame frame;
  CCfgClient client;
  client.m_strId = "view";
  if (main && ::IsWindow(main->m_hWnd)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    main->GetWindowPlacement(&wp);
    const CRect& n = wp.rcNormalPosition;
    // rcNormalPosition is the restored rectangle even while the window is maximized. A window from
    // 100, 50 to 900, 650 is written as 100, 50, 800, 600, the form CCfgFrame reads.
    frame.m_rect.SetRect(n.left, n.top, n.Width(), n.Height());
    frame.m_bMaxShow = main->IsZoomed() != FALSE;
    CRect r;
    main->GetWindowRect(&r);
    client.m_nHeight = r.Height();
  }
  frame.SaveNode(frameNode);
  pugi::xml_node clientNode = frameNode.append_child("client");
  client.SaveNode(clientNode);
  mgr.Save(clientNode);
  return ZYNS::cfgio::SaveDocument(path.c_str(), doc) == 0 ? 1 : 0;
}

}  // namespace trade_layout
