// MFC collections: CArray, CList, CMap, their typed-pointer wrappers and the classic
// non-template classes. Value semantics as MFC: Add returns the index, POSITION walks
// lists and maps. An index out of range throws std::out_of_range (MFC throws its
// invalid-argument exception).
#pragma once
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "wintypes.h"
#include "afxobj.h"
#include "afxstr.h"

// Provides array, linked list and hash map templates, with named classes for common element types
// and typed wrappers that cast pointers on the way in and out. The array sits on std::vector,
// while the list and map link nodes that they allocate and delete themselves. Those nodes derive
// from this empty struct, so a node pointer serves as the opaque POSITION and is cast back on use.
// Walks start from a head or start position, and each step returns the current entry after moving
// the position on, with null as the end. A position stays good until its own entry is removed, and
// using it after that is not detected.
struct __POSITION {};
typedef __POSITION* POSITION;
// A non-null marker that maps use for "not started yet", since null already means the end. It is
// never a real node and must not be dereferenced.
#define BEFORE_START_POSITION ((POSITION)-1L)

namespace plat {
// Being noreturn, it lets the callers carry on after a failed check without a dummy return value.
[[noreturn]] void throw_bad_index();
}

// Hash and compare of map keys (the MFC defaults).
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  if constexpr (std::is_pointer_v<ARG_KEY> || std::is_integral_v<ARG_KEY> || std::is_enum_v<ARG_KEY>) {
    // The low four bits are dropped and the high bits folded in. Keys 0 to 15 all hash to 0, 16
    // gives 1 and 32 gives 2, so nearby small integers share a bucket and are told apart by
    // CompareElements.
    uint64_t v = (uint64_t)(uintptr_t)key;
    return (UINT)(v >> 4) ^ (UINT)(v >> 36);
  } else {
    // Other key types need a std::hash specialization or their own HashKey one.
    return (UINT)std::hash<std::decay_t<ARG_KEY>>{}(key);
  }
}
template <>
inline UINT HashKey<LPCSTR>(LPCSTR key) {
  // Multiplies by 33 and adds each byte: "AB" gives 65, then 65 * 33 + 66 = 2211. The unsigned
  // cast keeps bytes above 127 from going negative. Null hashes to 0, like an empty string.
  UINT h = 0;
  if (key)
    while (*key) h = (h << 5) + h + (unsigned char)*key++;
  return h;
}
// Maps choose the hash by ARG_KEY, so both CString forms forward to the text hash; the same text
// then gives the same value however it is passed.
template <>
inline UINT HashKey<const CString&>(const CString& key) {
  return HashKey<LPCSTR>(key.GetString());
}
template <>
inline UINT HashKey<CString>(CString key) {
  return HashKey<LPCSTR>(key.GetString());
}
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* a, const ARG_TYPE* b) {
  // Uses the element type's own ==. Two raw char pointers compare by address, so text keys should
  // be stored as CString.
  return *a == *b;
}

// ---------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
  // std::vector<bool> packs bits and can't supply the TYPE& and TYPE* that this class returns.
  static_assert(!std::is_same_v<TYPE, bool>, "use BOOL elements");

 public:
  CArray() = default;
  // The elements are copied, while the CObject base is default-constructed.
  CArray(const CArray& o) : v_(o.v_) {}
  CArray& operator=(const CArray& o) {
    v_ = o.v_;
    return *this;
  }
  INT_PTR GetSize() const { return (INT_PTR)v_.size(); }
  INT_PTR GetCount() const { return (INT_PTR)v_.size(); }
  BOOL IsEmpty() const { return v_.empty(); }
  // Gives -1 for an empty array, so a signed loop up to and including it runs zero times.
  INT_PTR GetUpperBound() const { return (INT_PTR)v_.size() - 1; }
  // grow_by is used for this call and not remembered. With size and capacity 10, SetSize(11, 50)
  // reserves max(11, 60) = 60 slots. New elements are value-initialized, so numbers and pointers
  // start at zero; shrinking destroys the tail.
  void SetSize(INT_PTR n, INT_PTR grow_by = -1) {
    if (n < 0) plat::throw_bad_index();
    if (grow_by > 0 && (size_t)n > v_.capacity()) v_.reserve(std::max<size_t>(n, v_.size() + grow_by));
    v_.resize((size_t)n);
  }
  void FreeExtra() { v_.shrink_to_fit(); }
  void RemoveAll() { v_.clear(); }
  const TYPE& GetAt(INT_PTR i) const { return v_[check(i)]; }
  TYPE& GetAt(INT_PTR i) { return v_[check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE e) { v_[check(i)] = e; }
  TYPE& ElementAt(INT_PTR i) { return v_[check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return v_[check(i)]; }
  // Any call that grows the array can move the storage and leave this pointer dangling.
  const TYPE* GetData() const { return v_.empty() ? nullptr : v_.data(); }
  TYPE* GetData() { return v_.empty() ? nullptr : v_.data(); }
  // Fills the gap with value-initialized elements: on a size of 2, index 5 makes the size 6 and
  // leaves 2 to 4 at their defaults.
  void SetAtGrow(INT_PTR i, ARG_TYPE e) {
    if (i < 0) plat::throw_bad_index();
    if ((size_t)i >= v_.size()) {
      TYPE copy(e);  // e may refer into the array
      v_.resize((size_t)i + 1);
      v_[i] = std::move(copy);
    } else {
      v_[i] = e;
    }
  }
  INT_PTR Add(ARG_TYPE e) {
    // The temporary is built before the vector grows, so e may refer to an element of this array.
    v_.push_back(TYPE(e));
    return (INT_PTR)v_.size() - 1;
  }
  INT_PTR Append(const CArray& o) {
    INT_PTR at = GetSize();
    // Inserting a vector's own range into itself is undefined, as growth can invalidate the source
    // iterators, hence the copy.
    if (&o == this) {
      std::vector<TYPE> copy(o.v_);
      v_.insert(v_.end(), copy.begin(), copy.end());
    } else {
      v_.insert(v_.end(), o.v_.begin(), o.v_.end());
    }
    return at;
  }
  void Copy(const CArray& o) {
    if (&o != this) v_ = o.v_;
  }
  void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
    // A count of zero does nothing, while a negative index or count throws.
    if (i < 0 || count <= 0) {
      if (i < 0 || count < 0) plat::throw_bad_index();
      return;
    }
    // Copied first because e may refer into the array, and the resize or insert would move it.
    TYPE copy(e);
    // Pads up to i when it lies past the end: size 3 and i = 5 add default elements 3 and 4 before
    // the insert.
    if ((size_t)i >= v_.size()) v_.resize((size_t)i);
    v_.insert(v_.begin() + i, (size_t)count, copy);
  }
  void InsertAt(INT_PTR start, const CArray* o) {
    if (!o || start < 0) plat::throw_bad_index();
    if (o->v_.empty()) return;
    // The copy also makes it possible to insert an array into itself.
    std::vector<TYPE> copy(o->v_);
    if ((size_t)start >= v_.size()) v_.resize((size_t)start);
    v_.insert(v_.begin() + start, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    if (i < 0 || count < 0 || (size_t)(i + count) > v_.size()) plat::throw_bad_index();
    v_.erase(v_.begin() + i, v_.begin() + i + count);
  }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }

 private:
  // Element access by index passes through here, in every build. The sign test comes first because
  // a negative index would turn into a huge size_t.
  size_t check(INT_PTR i) const {
    if (i < 0 || (size_t)i >= v_.size()) plat::throw_bad_index();
    return (size_t)i;
  }
  std::vector<TYPE> v_;
};

class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, LPCTSTR> {
 public:
  INT_PTR Add(LPCTSTR s) { return CArray::Add(s); }
  // Only the pointer is passed on, so the text is copied up to its first null character.
  INT_PTR Add(const CString& s) { return CArray::Add(s.GetString()); }
};

// Hides the base methods with typed ones. The reference casts reinterpret the stored slot, so TYPE
// must be a pointer as wide as the stored one. Over CObArray, CObject must also sit at the start
// of the class, as no address adjustment is made.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR i) const { return (TYPE)BASE_CLASS::GetAt(i); }
  TYPE& ElementAt(INT_PTR i) { return (TYPE&)BASE_CLASS::ElementAt(i); }
  void SetAt(INT_PTR i, TYPE p) { BASE_CLASS::SetAt(i, p); }
  void SetAtGrow(INT_PTR i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
  INT_PTR Add(TYPE p) { return BASE_CLASS::Add(p); }
  void InsertAt(INT_PTR i, TYPE p, INT_PTR count = 1) { BASE_CLASS::InsertAt(i, p, count); }
  TYPE* GetData() { return (TYPE*)BASE_CLASS::GetData(); }
  TYPE& operator[](INT_PTR i) { return (TYPE&)BASE_CLASS::operator[](i); }
  TYPE operator[](INT_PTR i) const { return (TYPE)BASE_CLASS::operator[](i); }
};

// ---------------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct Node : __POSITION {
    Node* next;
    Node* prev;
    TYPE data;
  };

 public:
  CList() = default;
  // The block size is accepted for MFC's signature and ignored; each node is its own allocation.
  explicit CList(INT_PTR /*block_size*/) {}
  CList(const CList&) = delete;
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }
  TYPE& GetHead() { return need(head_)->data; }
  const TYPE& GetHead() const { return need(head_)->data; }
  TYPE& GetTail() { return need(tail_)->data; }
  const TYPE& GetTail() const { return need(tail_)->data; }
  POSITION GetHeadPosition() const { return head_; }
  POSITION GetTailPosition() const { return tail_; }
  // pos moves on before the return and becomes null after the tail. A loop that saves the old pos
  // can therefore remove that entry and continue.
  TYPE& GetNext(POSITION& pos) {
    Node* n = need(pos);
    pos = n->next;
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = need(pos);
    pos = n->next;
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = need(pos);
    pos = n->prev;
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = need(pos);
    pos = n->prev;
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return need(pos)->data; }
  const TYPE& GetAt(POSITION pos) const { return need(pos)->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { need(pos)->data = e; }

  // The new node already names its neighbours; link then makes them, or head_ and tail_, point
  // back at it.
  POSITION AddHead(ARG_TYPE e) { return link(new Node{{}, head_, nullptr, TYPE(e)}); }
  POSITION AddTail(ARG_TYPE e) { return link(new Node{{}, nullptr, tail_, TYPE(e)}); }
  // Adds in reverse so that the order survives: [1, 2] put before [3] adds 2, then 1, giving [1,
  // 2, 3].
  void AddHead(CList* o) {
    if (!o) return;
    std::vector<TYPE> items;
    for (Node* n = o->head_; n; n = n->next) items.push_back(n->data);
    for (auto it = items.rbegin(); it != items.rend(); ++it) AddHead(*it);
  }
  void AddTail(CList* o) {
    if (!o) return;
    // Items are collected first because o may be this list, and a live walk would keep meeting the
    // nodes it had just appended.
    std::vector<TYPE> items;
    for (Node* n = o->head_; n; n = n->next) items.push_back(n->data);
    for (auto& x : items) AddTail(x);
  }
  TYPE RemoveHead() {
    Node* n = need(head_);
    // The value must be moved out before unlink, which deletes the node.
    TYPE v = std::move(n->data);
    unlink(n);
    return v;
  }
  TYPE RemoveTail() {
    Node* n = need(tail_);
    TYPE v = std::move(n->data);
    unlink(n);
    return v;
  }
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    if (!pos) return AddHead(e);
    Node* at = need(pos);
    return link(new Node{{}, at, at->prev, TYPE(e)});
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    if (!pos) return AddTail(e);
    Node* at = need(pos);
    return link(new Node{{}, at->next, at, TYPE(e)});
  }
  void RemoveAt(POSITION pos) { unlink(need(pos)); }
  void RemoveAll() {
    for (Node* n = head_; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }
  // The search begins after start_after, so passing the last hit finds the next duplicate.
  POSITION Find(ARG_TYPE value, POSITION start_after = nullptr) const {
    Node* n = start_after ? static_cast<Node*>(start_after)->next : head_;
    for (; n; n = n->next)
      if (CompareElements(&n->data, &value)) return n;
    return nullptr;
  }
  // Walks from the head, so the cost grows with the index. A bad index gives null here and does
  // not throw.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index--) n = n->next;
    return n;
  }

 private:
  // Rejects null and the marker, which is why GetHead on an empty list throws. It can't detect a
  // position from another list or a removed node.
  static Node* need(POSITION p) {
    if (!p || p == BEFORE_START_POSITION) plat::throw_bad_index();
    return static_cast<Node*>(p);
  }
  Node* link(Node* n) {
    if (n->prev)
      n->prev->next = n;
    else
      head_ = n;
    if (n->next)
      n->next->prev = n;
    else
      tail_ = n;
    ++count_;
    return n;
  }
  // Each conditional picks the link to rewrite, either a neighbour's or the list end. For a sole
  // node both ends become null. The node is deleted here, so callers must not touch it afterwards.
  void unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  INT_PTR count_ = 0;
};

class CPtrList : public CList<void*, void*> {
 public:
  using CList::CList;
};
class CObList : public CList<CObject*, CObject*> {
 public:
  using CList::CList;
};
class CStringList : public CList<CString, LPCTSTR> {
 public:
  using CList::CList;
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  using BASE_CLASS::BASE_CLASS;
  TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  TYPE& GetNext(POSITION& pos) { return (TYPE&)BASE_CLASS::GetNext(pos); }
  TYPE GetNext(POSITION& pos) const { return (TYPE)BASE_CLASS::GetNext(pos); }
  TYPE& GetPrev(POSITION& pos) { return (TYPE&)BASE_CLASS::GetPrev(pos); }
  TYPE GetPrev(POSITION& pos) const { return (TYPE)BASE_CLASS::GetPrev(pos); }
  TYPE& GetAt(POSITION pos) { return (TYPE&)BASE_CLASS::GetAt(pos); }
  TYPE GetAt(POSITION pos) const { return (TYPE)BASE_CLASS::GetAt(pos); }
  void SetAt(POSITION pos, TYPE p) { BASE_CLASS::SetAt(pos, p); }
  POSITION AddHead(TYPE p) { return BASE_CLASS::AddHead(p); }
  POSITION AddTail(TYPE p) { return BASE_CLASS::AddTail(p); }
  POSITION InsertBefore(POSITION pos, TYPE p) { return BASE_CLASS::InsertBefore(pos, p); }
  POSITION InsertAfter(POSITION pos, TYPE p) { return BASE_CLASS::InsertAfter(pos, p); }
  POSITION Find(TYPE p, POSITION after = nullptr) const { return BASE_CLASS::Find(p, after); }
};

// ---------------------------------------------------------------------------------
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  typedef KEY BaseKey;
  typedef VALUE BaseValue;
  class CPair {
   public:
    // Const because changing a key in place would leave the entry in the wrong bucket.
    const KEY key;
    VALUE value;

   protected:
    // value() zeroes numbers and pointers, so a key first created by operator[] starts with a zero
    // or null value.
    explicit CPair(ARG_KEY k) : key(k), value() {}
  };

 private:
  // Converts to both POSITION and CPair, so one node serves both ways of walking the map. The
  // stored hash avoids rehashing when a chain is searched or a walk has to find its bucket again.
  struct Assoc : __POSITION, CPair {
    Assoc* next;
    UINT hash;
    Assoc(ARG_KEY k, UINT h) : CPair(k), next(nullptr), hash(h) {}
  };

 public:
  explicit CMap(INT_PTR /*block_size*/ = 10) {}
  CMap(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }
  UINT GetHashTableSize() const { return (UINT)table_.size(); }
  // Sets the bucket count; only while the map is empty, as in MFC.
  void InitHashTable(UINT size, BOOL /*alloc_now*/ = TRUE) {
    if (count_ == 0 && size > 0) table_.assign(size, nullptr);
  }

  // On a miss value is left untouched.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const Assoc* a = find(key);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }
  CPair* PLookup(ARG_KEY key) { return find(key); }
  const CPair* PLookup(ARG_KEY key) const { return find(key); }
  // Adds the key when it is missing, so use Lookup or PLookup for a plain test. Entries don't
  // move, and the reference holds until that entry is removed.
  VALUE& operator[](ARG_KEY key) {
    UINT h = HashKey<ARG_KEY>(key);
    if (Assoc* a = find(key, h)) return a->value;
    // Buckets are first allocated here unless InitHashTable ran. The table never grows, so large
    // maps get long chains; with 17 buckets, hash 40 lands in bucket 40 % 17 = 6.
    if (table_.empty()) table_.assign(17, nullptr);
    Assoc* a = new Assoc(key, h);
    Assoc*& head = table_[h % table_.size()];
    a->next = head;  // newest first, as MFC
    head = a;
    ++count_;
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (table_.empty()) return FALSE;
    UINT h = HashKey<ARG_KEY>(key);
    // p addresses the link that leads to the entry, so removing the first in a chain and removing
    // a later one are the same assignment.
    for (Assoc** p = &table_[h % table_.size()]; *p; p = &(*p)->next)
      if (CompareElements(&(*p)->key, &key)) {
        Assoc* a = *p;
        *p = a->next;
        delete a;
        --count_;
        return TRUE;
      }
    return FALSE;
  }
  void RemoveAll() {
    for (Assoc*& head : table_)
      for (Assoc* a = head; a;) {
        Assoc* n = a->next;
        delete a;
        a = n;
      }
    // This drops the bucket count as well, so a size set by InitHashTable must be set again before
    // refilling.
    table_.clear();
    count_ = 0;
  }
  POSITION GetStartPosition() const { return count_ ? BEFORE_START_POSITION : nullptr; }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    const Assoc* a = next_of(pos);
    key = a->key;
    value = a->value;
  }
  CPair* PGetFirstAssoc() { return count_ ? const_cast<Assoc*>(first_from(0)) : nullptr; }
  CPair* PGetNextAssoc(const CPair* p) {
    if (!p) return nullptr;
    const Assoc* a = static_cast<const Assoc*>(p);
    if (a->next) return a->next;
    // At the end of a chain the walk resumes in the next bucket: hash 40 in a table of 17 was in
    // bucket 6, so the scan starts at 7.
    return const_cast<Assoc*>(first_from(a->hash % table_.size() + 1));
  }

 private:
  const Assoc* first_from(size_t bucket) const {
    for (size_t b = bucket; b < table_.size(); ++b)
      if (table_[b]) return table_[b];
    return nullptr;
  }
  // The entry at pos; pos moves to the next one (null at the end).
  const Assoc* next_of(POSITION& pos) const {
    if (!pos) plat::throw_bad_index();
    const Assoc* a = pos == BEFORE_START_POSITION ? first_from(0) : static_cast<const Assoc*>(pos);
    // Reached when the start marker is used on a map that has no entries.
    if (!a) plat::throw_bad_index();
    const Assoc* n = a->next ? a->next : first_from(a->hash % table_.size() + 1);
    // The static_cast converts to the POSITION base and keeps null as null; the outer cast then
    // removes const. pos is moved before the caller sees the entry, so that entry may be removed
    // during the walk.
    pos = (POSITION) static_cast<const __POSITION*>(n);
    return a;
  }
  Assoc* find(ARG_KEY key) const { return find(key, HashKey<ARG_KEY>(key)); }
  Assoc* find(ARG_KEY key, UINT h) const {
    if (table_.empty()) return nullptr;
    // Comparing the stored hashes first skips most key comparisons within a chain.
    for (Assoc* a = table_[h % table_.size()]; a; a = a->next)
      if (a->hash == h && CompareElements(&a->key, &key)) return a;
    return nullptr;
  }
  std::vector<Assoc*> table_;
  INT_PTR count_ = 0;
};

// Keys are stored as CString but passed as LPCTSTR, so lookups hash the characters directly
// through the LPCSTR specialization; the general pointer hash would use the address.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
 public:
  using CMap::CMap;
};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
 public:
  using CMap::CMap;
};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
 public:
  using CMap::CMap;
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
 public:
  using CMap::CMap;
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
 public:
  using CMap::CMap;
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  using BASE_CLASS::BASE_CLASS;
  BOOL Lookup(KEY key, VALUE& value) const {
    // Goes through PLookup because a VALUE& can't bind to the base's reference to its own value
    // type.
    auto* p = BASE_CLASS::PLookup(key);
    if (!p) return FALSE;
    value = (VALUE)p->value;
    return TRUE;
  }
  VALUE& operator[](KEY key) { return (VALUE&)BASE_CLASS::operator[](key); }
  void SetAt(KEY key, VALUE v) { BASE_CLASS::SetAt(key, v); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    // The base fills variables of its own stored types, which are then cast, so both types must be
    // default-constructible.
    typename BASE_CLASS::BaseKey k;
    typename BASE_CLASS::BaseValue v;
    BASE_CLASS::GetNextAssoc(pos, k, v);
    key = (KEY)k;
    value = (VALUE)v;
  }
};
