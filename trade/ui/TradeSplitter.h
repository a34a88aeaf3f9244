// The trade window's layout file (trade_splitter.xml): the element objects that read and write
// it, the splitter grid and manager of the trade window, and the build, load and save steps.
// Element and attribute names are read in any letter case and written in lower case.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "SplitterMgr.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CCfgStructBase {
 public:
  explicit CCfgStructBase(const char* element) : m_strElement(element) {}
  virtual ~CCfgStructBase() = default;
  // Stores the node's name and takes this element's attributes.
  virtual void ParseNode(const pugi::xml_node& node);
  // Renames the node to the element's name and appends the attributes in the file's order.
  virtual void SaveNode(pugi::xml_node& node);
  const std::string& GetNodeName() const { return m_strName; }
  const std::string& GetElement() const { return m_strElement; }

 protected:
  std::string m_strElement;  // written name, lower case
  std::string m_strName;     // as read
};

class ZYTRADE_API CCfgFrame : public CCfgStructBase {
 public:
  CCfgFrame() : CCfgStructBase("frame") {}
  void ParseNode(const pugi::xml_node& node) override;
  void SaveNode(pugi::xml_node& node) override;
  CRect m_rect;  // left, top, width, height
  bool m_bMaxShow = false;
};

class ZYTRADE_API CCfgClient : public CCfgStructBase {
 public:
  CCfgClient() : CCfgStructBase("client") {}
  void ParseNode(const pugi::xml_node& node) override;
  void SaveNode(pugi::xml_node& node) override;
  std::string m_strId;
  int m_nHeight = 0;
};

class ZYTRADE_API CCfgGrid : public CCfgStructBase {
 public:
  CCfgGrid() : CCfgStructBase("grid") {}
  void ParseNode(const pugi::xml_node& node) override;
  void SaveNode(pugi::xml_node& node) override;
  int m_nId = -1;
  int m_nLayout = 0;
  CSize m_szSize{0, 0};
  CSize m_szMinSize{0, 0};
  int m_nZoomMode = 0;
  int m_nHide = 0;
};

class ZYTRADE_API CCfgTab : public CCfgStructBase {
 public:
  CCfgTab() : CCfgStructBase("tab") {}
  void ParseNode(const pugi::xml_node& node) override;
  void SaveNode(pugi::xml_node& node) override;
  std::string m_strSelect;
};

class ZYTRADE_API CCfgWnd : public CCfgStructBase {
 public:
  CCfgWnd() : CCfgStructBase("wnd") {}
  void ParseNode(const pugi::xml_node& node) override;
  void SaveNode(pugi::xml_node& node) override;
  std::string m_strOrderId;
  std::string m_strName;
  void* m_pTabPage = nullptr;  // the tab hosting this pane, set by the tab dialog
};

// "frame", "client", "grid", "tab", "wnd" in any case; null for any other name.
ZYTRADE_API CCfgStructBase* CreateCfgNode(const char* name);
// The attribute of the node whose name equals name without case; empty when none.
ZYTRADE_API pugi::xml_attribute FindAttributeNoCase(const pugi::xml_node& node, const char* name);

class CTradeSplitterMgr;

class ZYTRADE_API CTradeSplitterGrid : public ZYNS::CSplitterGrid, public CCfgGrid {
 public:
  explicit CTradeSplitterGrid(CTradeSplitterMgr* mgr);
  void GetMinSize(CSize& size) override { size = m_szMinSize; }
  CCfgStructBase* m_pContent = nullptr;  // a tab dialog's or a pane's layout part, or m_place
  CCfgWnd m_place;  // the order id and name of a pane that was freed: its place in the file
  // The content's window, null without content or when it is not a window.
  CWnd* ContentWnd() const;
};

class ZYTRADE_API CTradeSplitterMgr : public ZYNS::CSplitterMgr {
 public:
  CTradeSplitterMgr() = default;
  ~CTradeSplitterMgr() override { Destroy(); }

  ZYNS::CSplitterGrid* CreateGrid() override;
  // A tab dialog in the grid is destroyed and deleted; panes belong to the registry.
  void DestroyGrid(ZYNS::CSplitterGrid* grid) override;

  // Built once: a second call returns the existing root.
  ZYNS::CSplitterGrid* Build(const pugi::xml_node& gridNode, CWnd* parent);
  void Save(pugi::xml_node& node);
  // Depth first from the root, a grid before its children.
  CTradeSplitterGrid* FindGrid(int id);
  void ShowGrid(int id, BOOL show);
  bool IsGridShown(int id);
  // The trade main window's answer to sm_uMsgSplitterUpdate (wParam the update record).
  void PlacePanes(WPARAM wParam);
  // Before a pane object is freed: a grid holding it keeps its order id and name instead, so
  // the saved layout keeps the place and nothing reads the freed pane.
  void ReleasePane(CWnd* wnd);
  // A new pane of that order id takes the place a freed one left, and is placed; false when
  // no grid waits for it.
  bool RestorePane(int orderId, CWnd* wnd);

  friend ZYNS::CSplitterGrid* BuildSplitterTree(CTradeSplitterMgr* mgr, const pugi::xml_node& node,
                                                ZYNS::CSplitterGrid* parent);

 private:
  void SaveGrid(CTradeSplitterGrid* grid, pugi::xml_node& node);
  CTradeSplitterGrid* FindIn(ZYNS::CSplitterGrid* grid, int id);
  void ScaleFrom(ZYNS::CSplitterGrid* grid);
  CWnd* m_pParent = nullptr;
};

// Builds the grid tree of node under parent (null: the result is the new top grid); the panes
// come from the manager's parent window through get_trade_childwnd.
ZYTRADE_API ZYNS::CSplitterGrid* BuildSplitterTree(CTradeSplitterMgr* mgr, const pugi::xml_node& node,
                                                   ZYNS::CSplitterGrid* parent);

namespace trade_layout {
// Reads the layout file into the manager under main; 1 when a tree was built, else 0. On a
// screen 768 pixels high or less grids 11 and 12 are hidden; splitter_init is broadcast.
ZYTRADE_API int Load(const std::string& path, CTradeSplitterMgr& mgr, CWnd* main);
// Writes the frame, the "view" client and the tree through a temporary file; a manager without
// tree leaves the file as it is. 1 when written.
ZYTRADE_API int Save(const std::string& path, CTradeSplitterMgr& mgr, CWnd* main);
// The file in the UI settings folder.
ZYTRADE_API std::string DefaultPath();
}  // namespace trade_layout
