/*
 * Implements an element whose overrides mostly count their calls in a treelib_calls record
 * supplied by the creator, so a caller can see which virtual calls arrived across the module
 * boundary. The exported functions create such an element, convert it and recognise it. The record
 * is not owned and must outlive the element.
 */
#include "treelib_element.h"

namespace {

class CModuleElement : public ZYNS::CPrimitive {
 public:
  // The id is passed on multiplied by ten and GetId divides it back: 7 is stored as 70 and
  // reported as 7, so reading m_nId directly gives a different answer from the virtual call.
  CModuleElement(int id, treelib_calls* calls) : m_calls(calls) { SetId(id * 10); }

  // element table
  int GetId() const override { return m_nId / 10; }
  void DestoryChild(ZYNS::CLayerList*) override { ++m_calls->destroy_child; }
  void Draw(CDC* pDC) override {
    ++m_calls->draw;
    CPrimitive::Draw(pDC);
  }
  void UpdateRect() override { ++m_calls->update_rect; }
  int PtInRect(const CPoint& pt) const override { return pt.x >= 0 ? 1 : 0; }
  // event table
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override {
    ++m_calls->mouse;
    if (result) *result = 7;
    return 1;
  }
  void DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) override {
    ++m_calls->child_notify;
    m_calls->last_child = child;
  }
  void DoTimer(UINT id) override {
    ++m_calls->timer;
    m_calls->last_timer = id;
  }
  // layout table
  void DoSetRect(const CRect& rect) override {
    ++m_calls->set_rect;
    SetRect(rect);
  }
  int DoRecalcSize(CSize& size) override {
    ++m_calls->recalc;
    size = CSize(33, 11);
    return 1;
  }

 private:
  treelib_calls* m_calls;
};

}  // namespace

ZYNS::CPrimitive* treelib_new_element(int id, treelib_calls* calls) { return new CModuleElement(id, calls); }

ZYNS::ILayoutInterface* treelib_layout_of(ZYNS::CPrimitive* element) { return element; }

bool treelib_is_module_element(ZYNS::CTreeNode* node) { return dynamic_cast<CModuleElement*>(node) != nullptr; }
