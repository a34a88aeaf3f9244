// The index bar: the contracts of zhi_shu.xml side by side, each a small panel with its name,
// latest price, arrow and change against the previous close (or settlement), fed by the
// short realtime push 0x0A02 only. UI thread.
#pragma once
#include <windows.h>

#include <BasicPrimitive.h>
#include <XmlCfgBase.h>

#include <string>

#include "ChartCanvas.h"
#include "ChartPrimitives.h"
#include "QuoteCell.h"
#include "ShowView.h"

namespace ZYNS {
class CLayoutCfgInfo;
}
class st_market_info;

// Text of a value in the form of a quote field record (value and null forms only): the
// contract's decimals and the market's price unit; empty without the record or for a text field.
ZYQUOTE_API CString FormatFieldValue(int field_id, st_market_info* market, const std::string& code,
                                     const CDataValue& value);

class ZYQUOTE_API CZhiShuBar : public ZYNS::CPrimitive {
 public:
  CZhiShuBar();
  ~CZhiShuBar() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  virtual int DoBarEvent() { return 0; }

  void SetName(const std::string& name);
  void SetValues(const CString& price, const CString& change, int direction);
  // The layout's "width" and "height" (200 and 30 by default).
  CSize GetPreferredSize() const;

  const ZYNS::CText& GetNameText() const { return m_name; }
  const CPriceText& GetPriceText() const { return m_price; }
  const CPriceText& GetChangeText() const { return m_change; }
  const CQuoteArrowCell& GetArrowCell() const { return m_arrow; }

 private:
  ZYNS::CText m_name;
  CPriceText m_price;
  CPriceText m_change;
  CQuoteArrowCell m_arrow;
  ZYNS::CMargin m_margin{3, 2, 3, 2};
  const ZYNS::CColorProperty* m_pBack;
  const ZYNS::CColorProperty* m_pFrame;
  ZYNS::CLayoutCfgInfo* m_pLayout;  // owned copy of layout 7
};

class ZYQUOTE_API CZhiShuCanvas : public CCanvas {
 public:
  explicit CZhiShuCanvas(ZYNS::CPrimitive* parent);
  ~CZhiShuCanvas() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  // One bar per zhi_shu.xml record, named from the market store.
  void InitData();
  // A 0x0A02 body (the connection checked its count); 1 when a bar changed.
  int OnShortPush(const BYTE* body);

  CZhiShuBar* GetBar(const std::string& code) const { return m_bars.Find(code); }
  int GetBarCount() const { return m_bars.GetCount(); }
  CZhiShuBar* GetBarAt(int i) const { return m_bars.GetAt(i); }

 private:
  ZYNS::CMapArray<std::string, CZhiShuBar*, std::string, CZhiShuBar> m_bars;
};

class ZYQUOTE_API CZhiShuView : public CDrawView {
 public:
  explicit CZhiShuView(HWND owner);
  ~CZhiShuView() override;

  const st_code_info* GetCode() override { return nullptr; }
  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  void InitData() { m_canvas.InitData(); }
  int OnShortPush(const BYTE* body) { return m_canvas.OnShortPush(body); }
  CZhiShuCanvas& GetCanvas() { return m_canvas; }

 private:
  CZhiShuCanvas m_canvas;
};

class ZYQUOTE_API CZhiShuShowView : public CDataShowViewBase {
 public:
  CZhiShuShowView() = default;
  ~CZhiShuShowView() override;

  void Create(HWND owner);
  void CreateIndexView();
  // Unsubscribes the configured codes, then sends the route's remaining codes.
  void ReleaseSubscriptions();

  void UpdateStockInfo() override { RequestData(); }
  int RequestData() override;
  void DoInitMarket() override;
  void DoRspData(WPARAM wParam, LPARAM lParam) override;
  void DoReqData(WPARAM, LPARAM) override {}
  int DoHookKey(UINT, UINT, LPARAM) override { return 0; }
  CString GetTitle() override { return CString(); }
  void DrawView(CDC* pDC) override;
  void SetRect(const CRect& rect) override;
  void UpdateRect() override;
  HWND GetWnd() override { return GetOwnerWnd(); }
  void DoWorkEvent() override { DoInitMarket(); }

  CZhiShuView* GetIndexView() const { return m_pView; }

 private:
  CZhiShuView* m_pView = nullptr;
};

extern "C" {
// A new index-bar page for the owner window; DestroyDataShowView gives it back.
ZYQUOTE_API CDataShowViewInterface* CreateZhiShuShowView(HWND owner);
}
