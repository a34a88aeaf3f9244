#include "ChildMove.h"

#include <cmath>

#include "ProcessHelper.h"

namespace ZYNS {

namespace {

int& Edge(RECT& r, int e) {
  switch (e) {
    case 0: return r.left;
    case 1: return r.top;
    case 2: return r.right;
    default: return r.bottom;
  }
}
int EdgeOf(const RECT& r, int e) { return Edge(const_cast<RECT&>(r), e); }
bool SameAxis(int a, int b) { return (a & 1) == (b & 1); }
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

RECT ClientRect(HWND wnd) {
  RECT c{};
  if (IsWindow(wnd)) GetClientRect(wnd, &c);
  return c;
}

RECT ChildRect(HWND child, HWND parent) {
  RECT r{};
  GetWindowRectEx(child, parent, r);
  return r;
}

void DeferMoves(const std::vector<std::pair<HWND, RECT>>& moves, UINT flags) {
  if (moves.empty()) return;
  HDWP dwp = BeginDeferWindowPos(static_cast<int>(moves.size()));
  for (const auto& [w, r] : moves) {
    if (dwp) dwp = DeferWindowPos(dwp, w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  }
  if (dwp) EndDeferWindowPos(dwp);
}

}  // namespace

// ---- CChildMove -------------------------------------------------------------------------

CChildMove::~CChildMove() {
  for (WND_INFO* i : m_vInfo) delete i;
}

int CChildMove::SwitchLTRB(char c) {
  switch (c) {
    case 'L': case 'l': return 0;
    case 'T': case 't': return 1;
    case 'R': case 'r': return 2;
    case 'B': case 'b': return 3;
    default: return -1;
  }
}

std::vector<std::string> CChildMove::SplitSpec(const char* spec) {
  std::vector<std::string> tokens;
  if (!spec || !*spec) return tokens;
  const char* p = spec;
  if (*p == '|') ++p;
  while (*p) {
    const char* bar = strchr(p, '|');
    if (!bar) {
      tokens.emplace_back(p);
      break;
    }
    tokens.emplace_back(p, bar - p);
    p = bar + 1;  // a "|" at the very end ends the list
  }
  return tokens;
}

std::vector<HWND> CChildMove::ReadWindows(size_t count, va_list args) {
  std::vector<HWND> windows;
  for (size_t i = 0; i < count; ++i) {
    HWND w = va_arg(args, HWND);
    if (!w) break;
    windows.push_back(w);
  }
  return windows;
}

RECT CChildMove::ReferenceRect(HWND ref) const {
  if (ref == m_hParent) return ClientRect(m_hParent);
  return ChildRect(ref, m_hParent);
}

void CChildMove::SetDefaultMoveInfo(WND_INFO* info) {
  RECT c = ClientRect(m_hParent);
  RECT r = ChildRect(info->hWnd, m_hParent);
  UINT f = info->uFlags;
  auto keep = [&](int e) { info->nOffset[e] = EdgeOf(c, e) - EdgeOf(r, e); };
  if (f & MOVE_TL) keep(0), keep(1);
  if (f & MOVE_BL) keep(0), keep(3);
  if (f & MOVE_TR) keep(2), keep(1);
  if (f & MOVE_BR) keep(2), keep(3);
}

void CChildMove::SetCanZhaoMoveInfo(WND_INFO* info, const std::vector<std::string>& tokens,
                                    const std::vector<HWND>& windows) {
  RECT r = ChildRect(info->hWnd, m_hParent);
  for (size_t i = 0; i < tokens.size() && i < windows.size(); ++i) {
    const std::string& t = tokens[i];
    if (t.size() < 2) continue;
    int own = SwitchLTRB(t[0]), ref = SwitchLTRB(t[1]);
    if (own < 0 || ref < 0) continue;
    info->hRefWnd[own] = windows[i];
    info->nRefEdge[own] = ref;
    if (!SameAxis(own, ref)) continue;  // across the axes: recorded, without effect
    RECT s = ReferenceRect(windows[i]);
    info->nOffset[own] = EdgeOf(s, ref) - EdgeOf(r, own);
  }
}

void CChildMove::FillInfo(WND_INFO* info, HWND child, UINT flags, const char* spec, va_list args) {
  info->hWnd = child;
  info->uFlags = flags;
  std::vector<std::string> tokens = SplitSpec(spec);
  std::vector<HWND> windows = ReadWindows(tokens.size(), args);
  SetDefaultMoveInfo(info);
  SetCanZhaoMoveInfo(info, tokens, windows);
}

void CChildMove::Add(HWND child, UINT flags, const char* spec, ...) {
  if (!IsWindow(child)) return;
  if (!m_hParent) m_hParent = GetParent(child);
  int index = -1;
  Del(child, index);
  auto* info = new WND_INFO;
  va_list args;
  va_start(args, spec);
  FillInfo(info, child, flags, spec, args);
  va_end(args);
  if (index >= 0)
    m_vInfo.insert(m_vInfo.begin() + index, info);
  else
    m_vInfo.push_back(info);
}

int CChildMove::AddGroup(HWND frame, UINT flags, const char* spec, ...) {
  if (!IsWindow(frame)) return 0;
  if (!m_hParent) m_hParent = GetParent(frame);
  HWND parent = GetParent(frame);
  RECT fr{};
  GetWindowRect(frame, &fr);
  std::vector<std::string> tokens = SplitSpec(spec);
  va_list args;
  va_start(args, spec);
  std::vector<HWND> windows = ReadWindows(tokens.size(), args);
  va_end(args);
  int count = 0;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == frame) continue;
    RECT r{};
    GetWindowRect(c, &r);
    if (r.left < fr.left || r.top < fr.top || r.right > fr.right || r.bottom > fr.bottom) continue;
    auto* info = new WND_INFO;
    info->hWnd = c;
    info->uFlags = flags;
    SetDefaultMoveInfo(info);
    SetCanZhaoMoveInfo(info, tokens, windows);
    m_vInfo.push_back(info);
    ++count;
  }
  return count;
}

void CChildMove::Del(HWND child, int& index) {
  index = -1;
  for (size_t i = 0; i < m_vInfo.size(); ++i) {
    if (m_vInfo[i]->hWnd != child) continue;
    delete m_vInfo[i];
    m_vInfo.erase(m_vInfo.begin() + i);
    index = static_cast<int>(i);
    return;
  }
}

void CChildMove::Del(HWND child) {
  int index;
  Del(child, index);
}

void CChildMove::ApplyReferences(const WND_INFO* info, RECT& n, int onlyAxis) const {
  for (int e = 0; e < 4; ++e) {
    HWND ref = info->hRefWnd[e];
    int re = info->nRefEdge[e];
    if (!ref || re < 0 || !IsWindow(ref) || !SameAxis(e, re)) continue;
    if (onlyAxis >= 0 && (e & 1) != onlyAxis) continue;
    RECT s = ReferenceRect(ref);
    Edge(n, e) = EdgeOf(s, re) - info->nOffset[e];
  }
}


void CChildMove::Move(int, int) {
  std::vector<std::pair<HWND, RECT>> moves;
  for (size_t i = 0; i < m_vInfo.size();) {
    WND_INFO* info = m_vInfo[i];
    if (!info->hWnd || !IsWindow(info->hWnd)) {
      delete info;
      m_vInfo.erase(m_vInfo.begin() + i);
      continue;
    }
    ++i;
    RECT r = ChildRect(info->hWnd, m_hParent);
    RECT c = ClientRect(m_hParent);
    RECT n = r;
    ApplyReferences(info, n, -1);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int* o = info->nOffset;
    bool freeL = true, freeT = true, freeR = true, freeB = true;
    UINT f = info->uFlags;
    if (f & MOVE_TL) {
      n.left = c.left - o[0];
      n.top = c.top - o[1];
      freeL = freeT = false;
    }
    if (f & MOVE_BL) {
      if (freeL) n.left = c.left - o[0];
      n.bottom = c.bottom - o[3];
      if (freeT) n.top = n.bottom - h;
      freeL = freeT = freeB = false;
    }
    if (f & MOVE_TR) {
      n.right = c.right - o[2];
      if (freeT) n.top = c.top - o[1];
      if (freeL) n.left = n.right - w;
      freeR = freeT = freeL = false;
    }
    if (f & MOVE_BR) {
      if (freeR) n.right = c.right - o[2];
      if (freeB) n.bottom = c.bottom - o[3];
      if (freeL) n.left = n.right - w;
      if (freeT) n.top = n.bottom - h;
    }
    if (!SameRect(n, r)) moves.emplace_back(info->hWnd, n);
  }
  DeferMoves(moves, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- CGroupChildMove --------------------------------------------------------------------

CGroupChildMove::GROUP_WND_INFO* CGroupChildMove::NewMember(HWND child, int fixed, const char* spec,
                                                           va_list args) {
  if (!IsWindow(child)) return nullptr;
  if (!m_hParent) m_hParent = GetParent(child);
  auto* info = new GROUP_WND_INFO;
  info->nFixed = fixed;
  FillInfo(info, child, 0, spec, args);
  m_vInfo.push_back(info);
  return info;
}

void CGroupChildMove::Add(HWND child, int fixed, int maxWidth, int maxHeight, const char* spec, ...) {
  va_list args;
  va_start(args, spec);
  GROUP_WND_INFO* info = NewMember(child, fixed, spec, args);
  va_end(args);
  if (!info) return;
  info->nMaxWidth = maxWidth ? maxWidth : 200;
  info->nMaxHeight = maxHeight ? maxHeight : 30;
}

void CGroupChildMove::Add(HWND child, int fixed, const char* spec, ...) {
  va_list args;
  va_start(args, spec);
  NewMember(child, fixed, spec, args);
  va_end(args);
}

void CGroupChildMove::InitGap(int mode) {
  m_nMode = mode;
  m_vGap.clear();
  m_vScale.clear();
  m_nFixed = 0;
  RECT c = ClientRect(m_hParent);
  const bool horz = Horizontal();
  int e = 0, total = 0;
  std::vector<int> sizes;
  for (WND_INFO* base : m_vInfo) {
    auto* info = static_cast<GROUP_WND_INFO*>(base);
    RECT r = ChildRect(info->hWnd, m_hParent);
    int start = horz ? r.left : r.top, end = horz ? r.right : r.bottom;
    int len = end - start;
    if (info->nFixed) {
      m_nFixed += len;
      sizes.push_back(0);
    } else {
      sizes.push_back(len);
      total += len;
    }
    m_vGap.push_back(start - e);
    m_nFixed += start - e;
    e = end;
  }
  int clientLen = horz ? c.right - c.left : c.bottom - c.top;
  m_nFixed += clientLen - e;
  m_vGap.push_back((horz ? c.right : c.bottom) - e);
  // A group of fixed members only has no scalable total: every scale stays 0, so each keeps its length.
  for (int s : sizes) m_vScale.push_back(total > 0 ? static_cast<float>(s) / static_cast<float>(total) : 0.f);
}

std::vector<int> CGroupChildMove::Shares(int available) const {
  std::vector<int> shares;
  int sum = 0, last = -1;
  for (size_t i = 0; i < m_vScale.size(); ++i) {
    shares.push_back(static_cast<int>(std::trunc(available * m_vScale[i])));
    sum += shares.back();
    if (m_vScale[i] > 0.f) last = static_cast<int>(i);
  }
  // The truncation difference goes to the last scalable member, so the group fills its length.
  if (last >= 0) shares[last] += available - sum;
  return shares;
}

void CGroupChildMove::Move(int cx, int cy) {
  const bool horz = Horizontal();
  std::vector<int> shares = Shares((horz ? cx : cy) - m_nFixed);
  std::vector<std::pair<HWND, RECT>> moves;
  int prev = 0;
  for (size_t i = 0; i < m_vInfo.size();) {
    auto* info = static_cast<GROUP_WND_INFO*>(m_vInfo[i]);
    if (!info->hWnd || !IsWindow(info->hWnd)) {
      delete info;
      m_vInfo.erase(m_vInfo.begin() + i);
      if (i < m_vScale.size()) m_vScale.erase(m_vScale.begin() + i);
      if (i < m_vGap.size()) m_vGap.erase(m_vGap.begin() + i);
      if (i < shares.size()) shares.erase(shares.begin() + i);
      continue;
    }
    RECT r = ChildRect(info->hWnd, m_hParent);
    RECT n = r;
    ApplyReferences(info, n, horz ? 1 : 0);
    int gap = i < m_vGap.size() ? m_vGap[i] : 0;
    int share = i < shares.size() ? shares[i] : 0;
    if (horz) {
      n.left = gap + prev;
      int len = share ? share : r.right - r.left;
      if (info->nMaxWidth > 0) {
        if (len > info->nMaxWidth) len = info->nMaxWidth;
      } else if (len < 100) {
        len = 100;
      }
      n.right = n.left + len;
      prev = n.right;
    } else {
      n.top = gap + prev;
      int len = share ? share : r.bottom - r.top;
      if (info->nMaxHeight > 0) {
        if (len > info->nMaxHeight) len = info->nMaxHeight;
      } else if (len < 20) {
        len = 20;
      }
      n.bottom = n.top + len;
      prev = n.bottom;
    }
    if (!SameRect(n, r)) moves.emplace_back(info->hWnd, n);
    ++i;
  }
  DeferMoves(moves, SWP_NOZORDER);
}

// ---- CChildScaleMove --------------------------------------------------------------------

CChildScaleMove::~CChildScaleMove() { Clear(); }

void CChildScaleMove::Clear() {
  for (SCALE_INFO* i : m_vInfo) delete i;
  m_vInfo.clear();
}

int CChildScaleMove::AddScale(HWND parent, UINT mode, int count, ...) {
  Clear();
  m_uMode = mode;
  m_hParent = parent;
  const bool horz = mode == MODE_HORZ;
  va_list args;
  va_start(args, count);
  int total = 0, prevEnd = 0;
  for (int i = 0; i < count; ++i) {
    HWND w = va_arg(args, HWND);
    if (!w) break;
    auto* info = new SCALE_INFO;
    info->hWnd = w;
    info->rc = ChildRect(w, parent);
    int start = horz ? info->rc.left : info->rc.top, end = horz ? info->rc.right : info->rc.bottom;
    info->nGap = m_vInfo.empty() ? start : start - prevEnd;
    prevEnd = end;
    total += end - start;
    m_vInfo.push_back(info);
  }
  va_end(args);
  RECT c = ClientRect(parent);
  m_nFixed = (horz ? c.right - c.left : c.bottom - c.top) - total;
  for (SCALE_INFO* info : m_vInfo) {
    int len = horz ? info->rc.right - info->rc.left : info->rc.bottom - info->rc.top;
    info->fScale = total > 0 ? static_cast<float>(len) / static_cast<float>(total) : 0.f;
  }
  return 1;
}

void CChildScaleMove::Move(int cx, int cy) {
  const bool horz = m_uMode == MODE_HORZ;
  const int available = (horz ? cx : cy) - m_nFixed;
  std::vector<std::pair<HWND, RECT>> moves;
  int prevFar = 0;
  for (SCALE_INFO* info : m_vInfo) {
    if (!IsWindow(info->hWnd)) continue;
    info->rc = ChildRect(info->hWnd, m_hParent);
    RECT n = info->rc;
    int start = info->nGap + prevFar;
    int end = start + static_cast<int>(std::trunc(available * info->fScale));
    if (horz) {
      n.left = start;
      n.right = end;
    } else {
      n.top = start;
      n.bottom = end;
    }
    prevFar = end;
    moves.emplace_back(info->hWnd, n);
  }
  DeferMoves(moves, SWP_NOZORDER);
}

}  // namespace ZYNS
