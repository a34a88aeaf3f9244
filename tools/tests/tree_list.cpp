// Lists and trees: each case builds a list, then one invariant walk checks it forwards,
// backwards, by count and by parent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TreeList.h"

namespace {

// The element of every case: name lets a walk be compared as a string, and clears counts the calls
// of Clear. Since each node linked in this file is a Node, the walks may cast a list or tree node
// back to it.
struct Node : ZYNS::CTreeNode {
  explicit Node(char n) : name(n) {}
  char name;
  int clears = 0;
  void Clear() override {
    // Counts first, then hands on to the base Clear, which the subtree case at the end relies on
    // for the unlinking.
    ++clears;
    CTreeNode::Clear();
  }
};

// Exposes the protected chain operations to build chains.
struct Chain : ZYNS::CListNode {
  // Relation is protected in CListNode, so a derived struct has to pass the call on. The first
  // argument ends up in front: Link(A, B) and Link(B, C) read as ABC.
  static void Link(ZYNS::CListNode* a, ZYNS::CListNode* b) { Relation(a, b); }
};

std::string Names(const ZYNS::CList& list) {
  std::string s;
  for (ZYNS::CListNode* n = list.GetBegin(); n; n = n->GetNext()) s += static_cast<Node*>(n)->name;
  return s;
}

// Forwards and backwards the same nodes, the count matching, the ends unlinked outside.
void ExpectList(const ZYNS::CList& list, const std::string& names, const char* what) {
  // Every case runs through these same lines, so the trace is what ties a failure to its case.
  SCOPED_TRACE(what);
  EXPECT_EQ(Names(list), names);
  std::string back;
  // Putting each name at the front turns the backward walk into forward order: for ABC it meets C,
  // B, A and back grows from C to BC to ABC, ready to compare with the same string.
  for (ZYNS::CListNode* n = list.GetEnd(); n; n = n->GetLast()) back.insert(back.begin(), static_cast<Node*>(n)->name);
  EXPECT_EQ(back, names);
  EXPECT_EQ(list.Count(), names.size());
  // The end checks go through GetBegin and GetEnd, which are null for an empty list, so the two
  // situations need separate checks.
  if (names.empty()) {
    EXPECT_EQ(list.GetBegin(), nullptr);
    EXPECT_EQ(list.GetEnd(), nullptr);
  } else {
    EXPECT_EQ(list.GetBegin()->GetLast(), nullptr);
    EXPECT_EQ(list.GetEnd()->GetNext(), nullptr);
    EXPECT_EQ(list.GetBegin()->GetCount(), (int)names.size());
  }
}

// Walks the children from the first one through GetNext, checking that each points back to this
// parent. IsChild is asked of the parent and is expected true exactly when it has children.
void ExpectChildren(const Node& parent, const std::string& names, const char* what) {
  SCOPED_TRACE(what);
  std::string s;
  for (ZYNS::CTreeNode* c = parent.get_first_child(); c; c = static_cast<ZYNS::CTreeNode*>(c->GetNext())) {
    s += static_cast<Node*>(c)->name;
    EXPECT_EQ(c->GetParent(), &parent);
  }
  EXPECT_EQ(s, names);
  EXPECT_EQ(parent.GetChildCount(), (int)names.size());
  EXPECT_EQ(parent.IsChild(), !names.empty());
}

TEST(TreeList, ListCases) {
  struct Case {
    const char* what;
    std::function<void(ZYNS::CList&, std::vector<Node>&)> run;
    const char* expect;
  };
  // Nodes A B C D M X are n[0..5]
  const Case cases[] = {
      {"AddBack of A to an empty list", [](ZYNS::CList& l, std::vector<Node>& n) { l.AddBack(&n[0]); }, "A"},
      {"AddBack of a chain A-B-C, then D",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         // The chain is linked before the list sees it. AddBack gets only its first node and must
         // take all three, so that D lands after C and not after A.
         Chain::Link(&n[0], &n[1]);
         Chain::Link(&n[1], &n[2]);
         l.AddBack(&n[0]);
         l.AddBack(&n[3]);
       },
       "ABCD"},
      {"AddFront of a chain B-C onto A",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         Chain::Link(&n[1], &n[2]);
         // The chain keeps its own order in front of A, giving BCA and not CBA.
         l.AddFront(&n[1]);
       },
       "BCA"},
      {"AddFront to an empty list", [](ZYNS::CList& l, std::vector<Node>& n) { l.AddFront(&n[0]); }, "A"},
      {"Insert after the last is AddBack",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[1]);
         // Insert takes the node already in the list, then the new one, then the mode. Here the
         // list's end must move to X, which the backward walk of ExpectList starts from.
         l.Insert(&n[1], &n[5], ZYNS::em_insert_after);
       },
       "ABX"},
      {"Insert before the first is AddFront",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[1]);
         l.Insert(&n[0], &n[5], ZYNS::em_insert_before);
       },
       "XAB"},
      {"Insert after an inner node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[4]);
         l.AddBack(&n[1]);
         l.Insert(&n[4], &n[5], ZYNS::em_insert_after);
       },
       "AMXB"},
      {"Insert before an inner node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[4]);
         l.Insert(&n[4], &n[5], ZYNS::em_insert_before);
       },
       "AXM"},
      {"Insert a chain before an inner node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[4]);
         Chain::Link(&n[2], &n[3]);
         // Only C, the head of C-D, is passed. Both nodes must go in between A and M.
         l.Insert(&n[4], &n[2], ZYNS::em_insert_before);
       },
       "ACDM"},
      {"Insert in place of the only node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[4]);
         l.Insert(&n[4], &n[5], ZYNS::em_insert_replace);
         // A replaced node must come out unlinked, or it would still lead into the list it has
         // left.
         EXPECT_EQ(n[4].GetNext(), nullptr);
       },
       "X"},
      {"Insert in place of an inner node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[4]);
         l.AddBack(&n[1]);
         l.Insert(&n[4], &n[5], ZYNS::em_insert_replace);
         // The replaced node had A and B as neighbours, so both of its links have to be cut here.
         EXPECT_EQ(n[4].GetNext(), nullptr);
         EXPECT_EQ(n[4].GetLast(), nullptr);
       },
       "AXB"},
      {"Insert in place of the last node",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.AddBack(&n[4]);
         l.Insert(&n[4], &n[5], ZYNS::em_insert_replace);
       },
       "AX"},
      {"Delete the only node", [](ZYNS::CList& l, std::vector<Node>& n) {
         l.AddBack(&n[0]);
         l.Delete(&n[0]);
       }, ""},
      {"Delete first, last and inner",
       [](ZYNS::CList& l, std::vector<Node>& n) {
         // Builds ABCDM, then takes out A as the first, M as the last and C as an inner node,
         // which leaves B and D joined to each other.
         for (int i = 0; i < 5; ++i) l.AddBack(&n[i]);
         l.Delete(&n[0]);
         l.Delete(&n[4]);
         l.Delete(&n[2]);
         // A count of 1 means the node is alone in its chain, so no deleted node still hangs on to
         // a neighbour.
         for (int i : {0, 2, 4}) EXPECT_EQ(n[i].GetCount(), 1);
       },
       "BD"},
      {"Delete on an empty list", [](ZYNS::CList& l, std::vector<Node>& n) { l.Delete(&n[0]); }, ""},
  };
  for (const Case& c : cases) {
    // Fresh nodes for each case, as links and counts would otherwise carry over. They are declared
    // before the list and so outlive it.
    std::vector<Node> n;
    // All six nodes exist before run takes their addresses: growing the vector later could move
    // them and leave the list with dangling pointers.
    for (char ch : std::string("ABCDMX")) n.emplace_back(ch);
    ZYNS::CList list;
    c.run(list, n);
    ExpectList(list, c.expect, c.what);
  }
}

// Chains work without a CList. From B there is one node in front and one behind, and C, though
// last, still counts all 3. The first node answers itself from GetFirst, not null.
TEST(TreeList, ChainCountsAndEnds) {
  Node a('A'), b('B'), c('C');
  Chain::Link(&a, &b);
  Chain::Link(&b, &c);
  EXPECT_EQ(b.GetFrontCount(), 1);
  EXPECT_EQ(b.GetEndCount(), 1);
  EXPECT_EQ(c.GetCount(), 3);
  EXPECT_EQ(c.GetFirst(), &a);
  EXPECT_EQ(a.GetEnd(), &c);
  EXPECT_EQ(a.GetFirst(), &a);
}

TEST(TreeList, ClearCallsEveryNodesClearAndEmptiesTheList) {
  std::vector<Node> n;
  for (char ch : std::string("ABC")) n.emplace_back(ch);
  ZYNS::CList list;
  // Taken by reference, because the list links the nodes themselves and a copy would be gone after
  // each pass.
  for (Node& x : n) list.AddBack(&x);
  list.Clear();
  ExpectList(list, "", "cleared");
  for (Node& x : n) {
    EXPECT_EQ(x.clears, 1);
    EXPECT_EQ(x.GetCount(), 1);
  }
}

TEST(TreeList, TreeChildrenParentsRootAndOwnership) {
  Node root('R'), a('A'), b('B'), c('C'), x('X'), g('G');
  root.AddBackChild(&a);
  root.AddBackChild(&c);
  // The children are A and C at this point. B goes in before C, then X in front, which gives XABC.
  root.InsertChild(&c, &b, ZYNS::em_insert_before);
  root.AddFrontChild(&x);
  b.AddBackChild(&g);
  ExpectChildren(root, "XABC", "built");
  ExpectChildren(b, "G", "grandchild");
  EXPECT_EQ(root.get_first_child(), &x);
  EXPECT_EQ(root.GetEndChild(), &c);
  EXPECT_EQ(g.GetRoot(), &root);
  EXPECT_EQ(root.GetRoot(), &root);
  // A node owns itself and its descendants at any depth: root owns G through B, but A, a sibling
  // of B, does not.
  EXPECT_TRUE(root.IsOwner(&root));
  EXPECT_TRUE(root.IsOwner(&g));
  EXPECT_FALSE(a.IsOwner(&g));
  EXPECT_FALSE(root.IsOwner(nullptr));

  // G leaves together with B, so root stops owning G although only B was split off.
  root.SplitChild(&b);
  ExpectChildren(root, "XAC", "split");
  EXPECT_EQ(b.GetParent(), nullptr);
  ExpectChildren(b, "G", "the split child keeps its children");
  EXPECT_FALSE(root.IsOwner(&g));

  ZYNS::CTree tree;
  // Without a root node, no node is valid in the tree.
  EXPECT_FALSE(tree.IsNodeValid(&a));
  tree.SetRootNode(&root);
  EXPECT_EQ(tree.GetRootNode(), &root);
  EXPECT_TRUE(tree.IsNodeValid(&c));
  // G hangs under B, which was split off before, so the tree no longer reaches it.
  EXPECT_FALSE(tree.IsNodeValid(&g));
  // The nodes are locals of this test, so clearing has to unlink them and must not free them.
  tree.Clear();
  EXPECT_EQ(tree.GetRootNode(), nullptr);
  ExpectChildren(root, "", "tree cleared");
  for (Node* n : {&x, &a, &c}) {
    EXPECT_EQ(n->GetParent(), nullptr);
    EXPECT_EQ(n->GetCount(), 1);
    EXPECT_EQ(n->clears, 1);
  }
}

TEST(TreeList, ClearOfANodeUnlinksItsWholeSubtree) {
  Node root('R'), a('A'), g('G'), h('H');
  root.AddBackChild(&a);
  a.AddBackChild(&g);
  a.AddBackChild(&h);
  // Clears an inner node: the link up to root, the links down to G and H and the link between
  // those two must all go. The last is what the counts of 1 show.
  a.Clear();
  EXPECT_EQ(a.GetParent(), nullptr);
  ExpectChildren(a, "", "a cleared");
  EXPECT_EQ(g.GetParent(), nullptr);
  EXPECT_EQ(g.GetCount(), 1);
  EXPECT_EQ(h.GetCount(), 1);
}

}  // namespace
