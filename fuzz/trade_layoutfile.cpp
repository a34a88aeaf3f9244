// Any XML as the trade window's layout file: every element is made by name and reads its own
// attributes (missing, repeated, any case, sizes and rectangles of any piece count), and the
// element it writes back reads again to the same values; no windows are involved.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "TradeSplitter.h"

namespace {

void Check(const pugi::xml_node& node, int depth) {
  if (depth > 64) return;
  if (node.type() == pugi::node_element) {
    std::unique_ptr<CCfgStructBase> cfg(CreateCfgNode(node.name()));
    if (cfg) {
      cfg->ParseNode(node);
      pugi::xml_document out;
      pugi::xml_node saved = out.append_child("x");
      cfg->SaveNode(saved);
      std::unique_ptr<CCfgStructBase> again(CreateCfgNode(saved.name()));
      if (!again) std::abort();
      again->ParseNode(saved);
      pugi::xml_document out2;
      pugi::xml_node saved2 = out2.append_child("x");
      again->SaveNode(saved2);
      for (pugi::xml_attribute a = saved.first_attribute(), b = saved2.first_attribute(); a || b;
           a = a.next_attribute(), b = b.next_attribute())
        if (!a || !b || std::string(a.value()) != b.value()) std::abort();
    }
  }
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) Check(c, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  Check(doc, 0);
  return 0;
}
