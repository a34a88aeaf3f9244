/*
 * Turns layout XML into items whose edges and sizes are position objects, then computes item
 * rectangles from them. XmlToStruct creates the items, ParsingAttrib and ReadPosition fill their
 * position slots, and SetOwner links position to item and item to layout so that references can be
 * resolved. ReLayout walks the items in stored order and hands each result to the attached
 * element, or keeps it in the item when there is none. An item must therefore follow those it
 * refers to, and the parent item's rectangle must be set beforehand.
 */
#include "LayoutCfgInfo.h"

#include "Primitive.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DrawFunc.h"
#include "TextHelper.h"
#include "scribex.h"

namespace ZYNS {

namespace {

bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }

// A plain integer, or [-|+]%name% looked up among the layout's kept attributes.
int ReadNamedOrInt(const std::string& text, const CLayoutCfgInfo* layout, bool* named) {
  // The sign applies to a looked-up value too: with gap="5" kept on the layout, "-%gap%" gives -5.
  // Without a closing % the whole text, sign included, goes to StringToInt.
  size_t p = 0;
  int sign = 1;
  if (p < text.size() && (text[p] == '-' || text[p] == '+')) {
    if (text[p] == '-') sign = -1;
    ++p;
  }
  if (p < text.size() && text[p] == '%') {
    size_t end = text.find('%', p + 1);
    if (end != std::string::npos) {
      if (named) *named = true;
      std::string key = text.substr(p + 1, end - p - 1);
      std::string value = layout ? layout->GetAttrib(key, "") : std::string();
      return sign * static_cast<int>(StringToInt(value.c_str()));
    }
  }
  if (named) *named = false;
  return static_cast<int>(StringToInt(text.c_str()));
}

}  // namespace

st_posin_value CFixedPosin::Calc() const {
  st_posin_value v;
  v.value = m_nValue;
  v.scale = m_dScale;
  v.valid = true;
  return v;
}

// Finds the reference by id through the owner item and its layout, so SetOwner must have run on
// both. A missing link or id leaves valid false, which ReLayout treats as no position.
st_posin_value CAutoPosin::Calc() const {
  st_posin_value v;
  if (!m_pOwner || !m_pOwner->GetOwner()) return v;
  const CLayoutItemInfo* ref = m_pOwner->GetOwner()->GetItem(m_nReferId);
  if (!ref) return v;
  CRect r = ref->GetRect();
  // A hidden reference is collapsed in the local copy only, so that its neighbours close the gap.
  // The bits are tested in order: 1 folds it onto its left edge, 2 onto its top, 4 onto its right,
  // and otherwise it folds onto its bottom. A reference spanning 10 to 60 with mode 1 offers 10 as
  // its right edge.
  if (!ref->IsShow()) {
    int mode = ref->GetHideMode();
    if (mode & 1) r.right = r.left;
    else if (mode & 2) r.bottom = r.top;
    else if (mode & 4) r.left = r.right;
    else r.top = r.bottom;
  }
  const float f = static_cast<float>(m_dScale);
  switch (m_nEdge) {
    case 0: v.value = r.left + m_nValue; break;
    case 1: v.value = r.top + m_nValue; break;
    case 2: v.value = r.right + m_nValue; break;
    case 3: v.value = r.bottom + m_nValue; break;
    // A fraction counts from the near edge when positive and from the far edge when negative. With
    // top 100 and bottom 300, 0.25 gives 150 and -0.25 gives 250.
    case 4:
      v.value = static_cast<int>(f >= 0 ? r.top + static_cast<double>(f) * r.Height()
                                        : r.bottom + static_cast<double>(f) * r.Height());
      break;
    case 5:
      v.value = static_cast<int>(f >= 0 ? r.left + static_cast<double>(f) * r.Width()
                                        : r.right + static_cast<double>(f) * r.Width());
      break;
    default: return v;
  }
  v.scale = m_dScale;
  v.valid = true;
  return v;
}

// Item ---------------------------------------------------------------------------------------

CPosition* CLayoutItemInfo::ReadPosition(const char* text) const {
  // An empty attribute gives no position at all. The caller owns the returned object and frees it
  // with Release.
  std::string s = text ? text : "";
  if (s.empty()) return nullptr;
  if (s.compare(0, 6, "refer:") == 0) {
    CAutoPosin* pos = new CAutoPosin;
    std::vector<CString> parts;
    GetForamtString("|", CString(s.c_str() + 6), parts);
    if (parts.size() != 3) return pos;  // parent, left edge, offset 0; not complete
    std::string target = parts[0].GetString();
    // An item without an id attribute keeps id -1, so GetItem finds the parent item by that
    // number.
    if (target.compare(0, 6, "parent") == 0) {
      pos->m_nParent = 1;
      pos->m_nReferId = -1;
    } else {
      pos->m_nParent = 0;
      pos->m_nReferId = static_cast<int>(StringToInt(target.c_str()));
    }
    char edge = parts[1].IsEmpty() ? 0 : static_cast<char>(toupper(static_cast<unsigned char>(parts[1].GetString()[0])));
    switch (edge) {
      case 'L': pos->m_nEdge = 0; break;
      case 'T': pos->m_nEdge = 1; break;
      case 'R': pos->m_nEdge = 2; break;
      case 'B': pos->m_nEdge = 3; break;
      case 'H': pos->m_nEdge = 4; break;
      case 'W': pos->m_nEdge = 5; break;
      default: pos->m_nEdge = -1; break;
    }
    std::string third = parts[2].GetString();
    bool named = false;
    int number = ReadNamedOrInt(third, m_pOwner, &named);
    // A literal third part is a fraction for H and W, otherwise an offset: "refer:parent|R|-10"
    // gives 790 when the parent's right edge is at 800.
    if ((pos->m_nEdge == 4 || pos->m_nEdge == 5) && !named) pos->m_dScale = StringToDouble(third.c_str());
    else pos->m_nValue = number;
    pos->m_bComplete = true;
    return pos;
  }
  CFixedPosin* pos = new CFixedPosin;
  pos->m_nValue = ReadNamedOrInt(s, m_pOwner, nullptr);
  pos->m_bComplete = true;
  return pos;
}

bool CLayoutItemInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  CPosition** slots[] = {&m_pLeft, &m_pTop, &m_pRight, &m_pBottom, &m_pWidth, &m_pHeight};
  static const char* const kNames[] = {"left", "top", "right", "bottom", "width", "height"};
  for (int i = 0; i < 6; ++i) {
    if (Is(attr, kNames[i])) {
      // A repeated attribute replaces the earlier position, which would leak if not released here.
      if (*slots[i]) (*slots[i])->Release();
      *slots[i] = ReadPosition(attr.value());
      return true;
    }
  }
  if (Is(attr, "id")) m_nId = static_cast<int>(StringToInt(attr.value()));
  else if (Is(attr, "name")) m_strName = attr.value();
  else if (Is(attr, "calc_mode")) m_nCalcMode = static_cast<int>(StringToInt(attr.value()));
  else if (Is(attr, "hide_mode")) m_nHideMode = static_cast<int>(StringToHex(attr.value()));
  else return false;
  return true;
}

// Releases the positions but only forgets the element and the layout, which the item does not own.
// The slots are nulled because the destructor runs Clear again.
void CLayoutItemInfo::Clear() {
  CPosition** slots[] = {&m_pLeft, &m_pTop, &m_pRight, &m_pBottom, &m_pWidth, &m_pHeight};
  for (CPosition** s : slots) {
    if (*s) (*s)->Release();
    *s = nullptr;
  }
  m_nId = -1;
  m_pElement = nullptr;
  m_pOwner = nullptr;
  m_bSizeKnown = false;
  m_nCalcMode = 0;
}

CCfgDataBase* CLayoutItemInfo::NewCopy() {
  // The member-wise copy shares the position pointers with the source, so each is replaced by a
  // clone; otherwise both items would release the same object. A clone still names the source item
  // as owner, so that link is cut until SetOwner is called on the copy.
  CLayoutItemInfo* copy = new CLayoutItemInfo(*this);
  CPosition** slots[] = {&copy->m_pLeft, &copy->m_pTop, &copy->m_pRight, &copy->m_pBottom, &copy->m_pWidth,
                         &copy->m_pHeight};
  for (CPosition** s : slots) {
    if (*s) {
      *s = (*s)->Clone();
      (*s)->SetOwner(nullptr);
    }
  }
  copy->m_pElement = nullptr;
  copy->m_pOwner = nullptr;
  return copy;
}

void CLayoutItemInfo::Init(ILayoutInterface* element) {
  m_pElement = element;
  // With the size forgotten, an item in calc_mode 1 is measured again on the next ReLayout.
  m_bSizeKnown = false;
  m_rcOwn.SetRectEmpty();
  m_bShow = true;
}

bool CLayoutItemInfo::IsShow() const { return m_pElement ? m_pElement->DoIsShow() != 0 : m_bShow; }

void CLayoutItemInfo::SetRect(const CRect& rect) {
  if (m_pElement) m_pElement->DoSetRect(rect);
  else m_rcOwn = rect;
}

CRect CLayoutItemInfo::GetRect() const { return m_pElement ? m_pElement->DoGetRect() : m_rcOwn; }

void CLayoutItemInfo::SetOwner(CLayoutCfgInfo* owner) {
  m_pOwner = owner;
  CPosition* slots[] = {m_pLeft, m_pTop, m_pRight, m_pBottom, m_pWidth, m_pHeight};
  for (CPosition* s : slots)
    if (s) s->SetOwner(this);
}

// In calc_mode 0 nothing is measured, so each axis needs a size or both edges. Left alone is
// refused; left with width, or left with right, passes.
bool CLayoutItemInfo::CheckVaild() const {
  if (m_nCalcMode != 0) return true;
  if (!m_pWidth && !(m_pLeft && m_pRight)) {
    SXL_LOG("sys", 1, "配置无法确定宽度,id(%d)", m_nId);
    return false;
  }
  if (!m_pHeight && !(m_pTop && m_pBottom)) {
    SXL_LOG("sys", 1, "配置无法确定高度,id(%d)", m_nId);
    return false;
  }
  return true;
}

void CLayoutItemInfo::ReLayout() {
  CRect s(0, 0, 0, 0);
  auto sizeFromPositions = [&]() {
    if (m_pWidth) {
      st_posin_value v = m_pWidth->Calc();
      s.right = s.left + (v.valid ? v.value : 0);
    }
    if (m_pHeight) {
      st_posin_value v = m_pHeight->Calc();
      s.bottom = s.top + (v.valid ? v.value : 0);
    }
  };
  if (m_nCalcMode == 0) {
    sizeFromPositions();
  } else if (IsCalcSize()) {
    // Only an axis lacking both a size and a pair of edges takes the measured value. Mode 1
    // measures until DoRecalcSize succeeds once, mode 2 on every pass.
    bool needW = !m_pWidth && !(m_pLeft && m_pRight);
    bool needH = !m_pHeight && !(m_pTop && m_pBottom);
    if ((needW || needH) && m_pElement) {
      CSize size(0, 0);
      if (m_pElement->DoRecalcSize(size)) {
        if (needW) s.right = size.cx;
        if (needH) s.bottom = size.cy;
        m_bSizeKnown = true;
      }
    }
    sizeFromPositions();
  } else {
    // Nothing is measured on this path, so the current rectangle supplies the size and any edge
    // without a position.
    s = GetRect();
  }
  auto edge = [](CPosition* p, int& out) {
    if (!p) return false;
    st_posin_value v = p->Calc();
    if (!v.valid) return false;
    out = v.value;
    return true;
  };
  int l = 0, t = 0, r = 0, b = 0;
  bool hl = edge(m_pLeft, l), ht = edge(m_pTop, t), hr = edge(m_pRight, r), hb = edge(m_pBottom, b);
  CRect out;
  // Two edges win over a size, and a single edge is completed by it: left 10 with width 100 gives
  // right 110, right 200 with width 50 gives left 150. With neither edge, s supplies both.
  out.left = hl ? l : (hr ? r - s.Width() : s.left);
  out.top = ht ? t : (hb ? b - s.Height() : s.top);
  out.right = hr ? r : (hl ? l + s.Width() : s.right);
  out.bottom = hb ? b : (ht ? t + s.Height() : s.bottom);
  SetRect(out);
}

// Layout -------------------------------------------------------------------------------------

bool CLayoutCfgInfo::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (Is(attr, "id")) m_nId = static_cast<int>(StringToInt(attr.value()));
  else if (Is(attr, "name")) m_strName = attr.value();
  else return false;
  return true;
}

void CLayoutCfgInfo::XmlToStruct(const pugi::xml_node& node) {
  // The layout's own attributes are read first because %name% values in the items are looked up
  // among them.
  CCfgDataBase::XmlToStruct(node);
  for (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element;
       child = child.next_sibling()) {
    CLayoutItemInfo* item = CLayoutItemInfo::New();
    item->SetOwner(this);
    item->XmlToStruct(child);
    // An invalid item ends the reading, while the items added before it stay.
    if (!item->CheckVaild()) {
      item->Delete();
      SXL_LOG("sys", 1, "layout配置错误, id(%d)", m_nId);
      break;
    }
    // The first SetOwner call lets ReadPosition reach the layout; this one hands the item to the
    // positions created since.
    item->SetOwner(this);
    if (!m_items.Add(item->get_id(), item)) item->Delete();
  }
}

CLayoutCfgInfo& CLayoutCfgInfo::operator=(CLayoutCfgInfo& other) {
  if (this == &other) return *this;
  Clear();
  CCfgDataBase::operator=(other);
  m_nId = other.m_nId;
  m_strName = other.m_strName;
  m_items = other.m_items;
  // Clearing the map only forgets the pointers, so the items now belong to this layout alone.
  // Their owner must change as well, or references would still be looked up in other.
  other.m_items.Clear();
  for (int i = 0; i < m_items.GetCount(); ++i) m_items.GetAt(i)->SetOwner(this);
  return *this;
}

void CLayoutCfgInfo::Clear() {
  for (int i = 0; i < m_items.GetCount(); ++i) m_items.GetAt(i)->Delete();
  m_items.Clear();
}

CCfgDataBase* CLayoutCfgInfo::NewCopy() {
  CLayoutCfgInfo* copy = new CLayoutCfgInfo;
  copy->CCfgDataBase::operator=(*this);
  copy->m_nId = m_nId;
  copy->m_strName = m_strName;
  for (int i = 0; i < m_items.GetCount(); ++i) {
    CLayoutItemInfo* item = static_cast<CLayoutItemInfo*>(m_items.GetAt(i)->NewCopy());
    // SetOwner also reaches the cloned positions, so references resolve within the copy.
    item->SetOwner(copy);
    copy->m_items.Add(item->get_id(), item);
  }
  return copy;
}

void CLayoutCfgInfo::ReLayout() {
  for (int i = 0; i < m_items.GetCount(); ++i) {
    CLayoutItemInfo* item = m_items.GetAt(i);
    // The parent item is the frame the others are measured against, so its rectangle is an input
    // here.
    if (!item->is_parent_item()) item->ReLayout();
  }
}

void CLayoutCfgInfo::Reset() {
  // This empties the parent item's own rectangle too, so it has to be set again before the next
  // ReLayout.
  for (int i = 0; i < m_items.GetCount(); ++i) m_items.GetAt(i)->Init(nullptr);
}

void CLayoutCfgInfo::DebugDraw(CDC* dc) {
  if (!dc) return;
  for (int i = 0; i < m_items.GetCount(); ++i) {
    CLayoutItemInfo* item = m_items.GetAt(i);
    if (item->is_parent_item() || !item->HasElement()) continue;
    CRect r = item->GetRect();
    DrawDebugFrame(dc->GetSafeHdc(), &r, 0xFF00FF);
  }
}

BOOL CWindowEnum::DoEnumChildWindow(HWND, st_enum_childwnd_param*) { return FALSE; }

BOOL CWindowEnum::EnumChildWindows(st_enum_childwnd_param* param) {
  if (!param) return FALSE;
  // A caller with its own callback keeps its fields untouched. Otherwise both are filled in and
  // stay in param, so reusing it with another visitor still calls the first one.
  if (!param->callback) {
    param->callback = &CWindowEnum::_enumChildWnd;
    param->owner = this;
  }
  return ::EnumChildWindows(param->parent, param->callback, reinterpret_cast<LPARAM>(param));
}

BOOL CALLBACK CWindowEnum::_enumChildWnd(HWND hWnd, LPARAM lParam) {
  st_enum_childwnd_param* param = reinterpret_cast<st_enum_childwnd_param*>(lParam);
  if (!param || !param->owner) return FALSE;
  return param->owner->DoEnumChildWindow(hWnd, param);
}

}  // namespace ZYNS
