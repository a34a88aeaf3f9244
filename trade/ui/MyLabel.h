// The tab strip of the trade window's tab dialogs: text tabs that can carry a mark, a small red
// dot in their top-right corner, while one of their pages asks to be noticed. UI thread; the
// list of marked tabs is under the strip's lock.
#pragma once
#include <windows.h>

#include <list>

#include "Label.h"
#include "LockSection.h"
#include "ZYTradeDef.h"

class CMyLabel;

class ZYTRADE_API CMyTabPage : public ZYNS::CTextTabPage {
 public:
  CMyTabPage(CMyLabel* strip, const char* caption, int length, DWORD_PTR data);
  // The base's tab, then the dot when marked.
  void Draw(CDC* pDC) override;
  void Delete() override { delete this; }
  int IsMarked() const { return m_bMarked; }
  void SetMarked(bool marked) { m_bMarked = marked ? 1 : 0; }

 private:
  int m_bMarked = 0;
};

class ZYTRADE_API CMyLabel : public ZYNS::CTextLabel {
 public:
  // Appends an entry for the tab, sets its mark and refreshes the strip.
  void MarkTab(CMyTabPage* tab);
  // Removes the tab's first entry and clears its mark; no refresh (the caller repaints).
  void UnmarkTab(CMyTabPage* tab);
  // How many entries the tab has.
  int MarkCount(const CMyTabPage* tab);
  // The tab dialog's look: font 14; colours 62 caption, 63 background, 64 frame, 65 hovered
  // tab, 66 selected tab, 67 tab background (kept, not drawn), 68 arrow, 69 arrow background,
  // 70 disabled arrow. The selected caption keeps the strip's own colour.
  void ApplyTabDlgLook();

 private:
  struct MarkEntry {
    CMyTabPage* tab;
  };
  std::list<MarkEntry> m_marked;
  ZYNS::CLockSection m_lock;
};

// A tab of the strip with the caption, 80 pixels long, carrying the user data.
ZYTRADE_API CMyTabPage* CreateMarkableTab(CMyLabel* strip, const char* caption, DWORD_PTR data);
