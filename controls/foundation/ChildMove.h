// Movers of ordinary child windows: anchored edges, groups along one axis sharing the length
// in fixed proportions, and rows or columns scaled in their registered proportions. Each
// Move repositions the children in one deferred batch. UI thread only.
#pragma once
#include <windows.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CChildMove {
 public:
  // Anchor flags: the edges kept at their distance from the parent's client edges.
  enum { MOVE_TL = 1, MOVE_BL = 2, MOVE_TR = 4, MOVE_BR = 8 };

  struct WND_INFO {
    virtual ~WND_INFO() = default;
    UINT uFlags = 0;
    HWND hWnd = nullptr;
    HWND hRefWnd[4] = {};     // by own edge: 0 left, 1 top, 2 right, 3 bottom
    int nOffset[4] = {};      // reference (or parent) edge minus own edge, at registration
    int nRefEdge[4] = {-1, -1, -1, -1};
  };

  CChildMove() = default;
  virtual ~CChildMove();
  CChildMove(const CChildMove&) = delete;
  CChildMove& operator=(const CChildMove&) = delete;

  // spec: "|"-separated two-letter tokens (own edge, reference edge); the variable arguments
  // are the reference windows, one per token, a null handle ending the list early.
  // A child registered already has its record replaced in place.
  void Add(HWND child, UINT flags, const char* spec, ...);
  // Registers every other child of the frame's parent that lies wholly inside the frame;
  // appended, never replacing. Returns the number registered.
  int AddGroup(HWND frame, UINT flags, const char* spec, ...);
  void Del(HWND child);
  // Repositions the children from the parent's client rectangle (the sizes are not used).
  void Move(int cx, int cy);

  HWND GetParentWnd() const { return m_hParent; }
  size_t GetCount() const { return m_vInfo.size(); }
  const WND_INFO* GetInfo(size_t i) const { return i < m_vInfo.size() ? m_vInfo[i] : nullptr; }

 protected:
  void SetDefaultMoveInfo(WND_INFO* info);
  static int SwitchLTRB(char c);
  void SetCanZhaoMoveInfo(WND_INFO* info, const std::vector<std::string>& tokens, const std::vector<HWND>& windows);
  void Del(HWND child, int& index);

  // The tokens of a spec and the reference windows read for them from the argument list.
  static std::vector<std::string> SplitSpec(const char* spec);
  static std::vector<HWND> ReadWindows(size_t count, va_list args);
  // The rectangle a reference stands for: the parent's client area, the window's rectangle
  // in the parent's client coordinates, or empty when the window is gone.
  RECT ReferenceRect(HWND ref) const;
  // N's edges that have a live reference, across all edges or those of one axis (0 x, 1 y).
  void ApplyReferences(const WND_INFO* info, RECT& n, int onlyAxis) const;
  void FillInfo(WND_INFO* info, HWND child, UINT flags, const char* spec, va_list args);

  HWND m_hParent = nullptr;
  std::vector<WND_INFO*> m_vInfo;
};

class ZYCONTROLS_API CGroupChildMove : public CChildMove {
 public:
  struct GROUP_WND_INFO : WND_INFO {
    int nFixed = 0;  // non-zero: keeps its length
    int nMaxHeight = -1;
    int nMaxWidth = -1;
  };

  // Members in order along the axis; 0 for a maximum means 200 (width) or 30 (height).
  void Add(HWND child, int fixed, int maxWidth, int maxHeight, const char* spec, ...);
  void Add(HWND child, int fixed, const char* spec, ...);
  // Once, after the members: mode 2 lines them up left to right, anything else top to bottom.
  void InitGap(int mode);
  void Move(int cx, int cy);

  const std::vector<int>& GetGaps() const { return m_vGap; }
  const std::vector<float>& GetScales() const { return m_vScale; }
  int GetFixedLength() const { return m_nFixed; }

 private:
  GROUP_WND_INFO* NewMember(HWND child, int fixed, const char* spec, va_list args);
  std::vector<int> Shares(int available) const;
  bool Horizontal() const { return m_nMode == 2; }

  std::vector<int> m_vGap;
  std::vector<float> m_vScale;
  int m_nMode = 0;
  int m_nFixed = 0;
};

class ZYCONTROLS_API CChildScaleMove {
 public:
  enum { MODE_HORZ = 0x2000 };
  struct SCALE_INFO {
    RECT rc{};
    HWND hWnd = nullptr;
    int nGap = 0;
    float fScale = 0.f;
  };

  CChildScaleMove() = default;
  ~CChildScaleMove();
  CChildScaleMove(const CChildScaleMove&) = delete;
  CChildScaleMove& operator=(const CChildScaleMove&) = delete;

  // Forgets earlier records; registers up to count children (a null handle ends the list).
  int AddScale(HWND parent, UINT mode, int count, ...);
  void Move(int cx, int cy);
  int GetFixedLength() const { return m_nFixed; }

 private:
  void Clear();

  HWND m_hParent = nullptr;
  int m_nFixed = 0;
  UINT m_uMode = 0;
  std::vector<SCALE_INFO*> m_vInfo;
};

}  // namespace ZYNS
