// An element class of another module (a separate shared library), overriding all three
// tables of CPrimitive.
#pragma once
#include "Primitive.h"

#define TREELIB_API __attribute__((visibility("default")))

struct treelib_calls {
  int draw = 0;
  int update_rect = 0;
  int mouse = 0;
  int child_notify = 0;
  int timer = 0;
  int recalc = 0;
  int set_rect = 0;
  int destroy_child = 0;
  UINT last_timer = 0;
  ZYNS::CPrimitive* last_child = nullptr;
};

extern "C" {
// A new module element with the id; its calls are counted in *calls.
TREELIB_API ZYNS::CPrimitive* treelib_new_element(int id, treelib_calls* calls);
// The same element seen through its layout interface, converted inside the module.
TREELIB_API ZYNS::ILayoutInterface* treelib_layout_of(ZYNS::CPrimitive* element);
// True when the module recognises the node as one of its own elements.
TREELIB_API bool treelib_is_module_element(ZYNS::CTreeNode* node);
}
