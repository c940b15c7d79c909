// Containers: the growable array Vect1p_Vobj<T>, and the ordered set Set_Kobj<K> and
// map Map_Kobj2Vobj<K, V> on one AVL tree. No exceptions: failures come back as false
// (or an unchanged tree). The array lives on the C heap, tree nodes come from nothrow new.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

#include "core/cxstr.h"

// Capacity growth of the array: x1.5 raised to the next whole step; the first
// allocation is exactly what is needed. 0 means "cannot grow to that size".
long long calcGrowVectTp(long long current, long long needed, long long step, long long maxCount);

namespace containers_detail {

// Copies an item or key; false when the copy could not be made (string growth failed).
inline bool copyItem(CxStr1p& dst, const CxStr1p& src) noexcept { return dst.setObj(src); }
template <class T>
bool copyItem(T& dst, const T& src) noexcept {
  dst = src;
  return true;
}

// Three-way key order: CxStr1p by anyCmp, everything else by its own <.
inline int cmpKey(const CxStr1p& a, const CxStr1p& b) noexcept { return anyCmp(a, b); }
template <class K>
int cmpKey(const K& a, const K& b) noexcept {
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <class N>
int nodeHeight(const N* n) noexcept {
  return n ? n->height : 0;
}

template <class N>
void nodeFixHeight(N* n) noexcept {
  int l = nodeHeight(n->left), r = nodeHeight(n->right);
  n->height = (l > r ? l : r) + 1;
}

// Points the link of n's parent that held `from` at `to` (nothing to do at the root).
template <class N>
void nodeRelink(N* parent, N* from, N* to) noexcept {
  if (parent == nullptr) return;
  if (parent->left == from)
    parent->left = to;
  else
    parent->right = to;
}

// Lifts n's right child into n's place; returns the new subtree root.
template <class N>
N* nodeRotateLeft(N* n) noexcept {
  N* r = n->right;
  n->right = r->left;
  if (r->left) r->left->parent = n;
  r->parent = n->parent;
  nodeRelink(n->parent, n, r);
  r->left = n;
  n->parent = r;
  nodeFixHeight(n);
  nodeFixHeight(r);
  return r;
}

// Lifts n's left child into n's place; returns the new subtree root.
template <class N>
N* nodeRotateRight(N* n) noexcept {
  N* l = n->left;
  n->left = l->right;
  if (l->right) l->right->parent = n;
  l->parent = n->parent;
  nodeRelink(n->parent, n, l);
  l->right = n;
  n->parent = l;
  nodeFixHeight(n);
  nodeFixHeight(l);
  return l;
}

// Walks from node up to the root fixing heights and rotating where a subtree
// leans by more than one level; returns the root.
template <class N>
N* treeRebalance(N* node) noexcept {
  if (node == nullptr) return nullptr;
  for (;;) {
    nodeFixHeight(node);
    int balance = nodeHeight(node->right) - nodeHeight(node->left);
    if (balance > 1) {
      N* r = node->right;
      if (nodeHeight(r->right) < nodeHeight(r->left)) nodeRotateRight(r);
      node = nodeRotateLeft(node);
    } else if (balance < -1) {
      N* l = node->left;
      if (nodeHeight(l->left) < nodeHeight(l->right)) nodeRotateLeft(l);
      node = nodeRotateRight(node);
    }
    if (node->parent == nullptr) return node;
    node = node->parent;
  }
}

template <class N, class K>
N* treeFind(N* n, const K& key) noexcept {
  while (n) {
    int c = cmpKey(key, n->key);
    if (c == 0) return n;
    n = c < 0 ? n->left : n->right;
  }
  return nullptr;
}

// Insertion walk shared by the set and the map: goes down from root to key's
// place and links the node that make(parent) returns there (nothing when it
// returns null), then rebalances up to the root; an equal key calls found(node)
// and adds nothing. Returns the new root.
template <class Node, class K, class Make, class Found>
Node* treeInsert(Node* root, const K& key, Node* parent, Make make, Found found) noexcept {
  if (root == nullptr) return make(parent);
  Node* n = root;
  for (;;) {
    int c = cmpKey(key, n->key);
    if (c == 0) {
      found(n);
      return root;
    }
    Node*& next = c < 0 ? n->left : n->right;
    if (next == nullptr) {
      Node* fresh = make(n);
      if (fresh == nullptr) return root;
      next = fresh;
      return treeRebalance(n);
    }
    n = next;
  }
}

// Deletes the subtree under node, children first, counting the nodes down.
template <class Node>
void treeDelRec(Node* node, long long& count) noexcept {
  if (node == nullptr) return;
  treeDelRec(node->left, count);
  treeDelRec(node->right, count);
  --count;
  delete node;
}

}  // namespace containers_detail

// Growable array of T. Items are moved to a larger array by move construction
// followed by destruction of the old slot, which for CxStr1p hands over the three
// fields without copying the text. An index outside 0 .. count-1 yields the spare
// item, emptied first, so out-of-range reads always see an empty T.
template <class T>
class Vect1p_Vobj {
public:
  Vect1p_Vobj() noexcept = default;
  Vect1p_Vobj(const Vect1p_Vobj&) = delete;
  Vect1p_Vobj& operator=(const Vect1p_Vobj&) = delete;
  Vect1p_Vobj(Vect1p_Vobj&& o) noexcept { swapWith(o); }
  Vect1p_Vobj& operator=(Vect1p_Vobj&& o) noexcept {
    if (this != &o) {
      destroyAll();
      swapWith(o);
    }
    return *this;
  }
  ~Vect1p_Vobj() { destroyAll(); }

  long long count() const noexcept { return count_; }
  long long capacity() const noexcept { return capacity_; }
  bool isEmpty() const noexcept { return count_ == 0; }

  bool reserve(long long n) noexcept {
    if (capacity_ >= n) return true;
    // The bound keeps count * 24 (the size of a CxStr1p) within a signed 64-bit size.
    long long cap = calcGrowVectTp(capacity_, n, 1024, 0x555555555555555LL);
    if (cap <= 0) return false;
    if (static_cast<unsigned long long>(cap) > kMaxBytes / sizeof(T)) return false;
    T* p = static_cast<T*>(malloc(static_cast<size_t>(cap) * sizeof(T)));
    if (p == nullptr) return false;
    for (long long i = 0; i < count_; ++i) {
      new (p + i) T(std::move(items_[i]));
      items_[i].~T();
    }
    free(items_);
    items_ = p;
    capacity_ = cap;
    return true;
  }

  // Appends a copy of item; false (nothing added) when there is no room or the copy fails.
  bool addObj(const T& item) noexcept {
    if (&item >= items_ && &item < items_ + count_) {
      T tmp{};  // the item lives in our array, which reserve may move
      if (!containers_detail::copyItem(tmp, item)) return false;
      return addMove(std::move(tmp));
    }
    if (!reserve(count_ + 1)) return false;
    T* slot = new (items_ + count_) T();
    if (!containers_detail::copyItem(*slot, item)) {
      slot->~T();
      return false;
    }
    ++count_;
    return true;
  }

  // Appends item by moving it in; false (item untouched) when there is no room.
  bool addMove(T&& item) noexcept {
    if (!reserve(count_ + 1)) return false;
    new (items_ + count_) T(std::move(item));
    ++count_;
    return true;
  }

  T& at(long long i) noexcept {
    if (i >= 0 && i < count_) return items_[i];
    spare_ = T();
    return spare_;
  }
  const T& at(long long i) const noexcept {
    if (i >= 0 && i < count_) return items_[i];
    spare_ = T();
    return spare_;
  }
  T& operator[](long long i) noexcept { return at(i); }
  const T& operator[](long long i) const noexcept { return at(i); }

  // Destroys the items; capacity and array are kept.
  void clear() noexcept {
    for (long long i = 0; i < count_; ++i) items_[i].~T();
    count_ = 0;
  }

  T* begin() noexcept { return items_; }
  T* end() noexcept { return items_ + count_; }
  const T* begin() const noexcept { return items_; }
  const T* end() const noexcept { return items_ + count_; }

private:
  static constexpr unsigned long long kMaxBytes = 0x7fffffffffffffffULL;

  void destroyAll() noexcept {
    clear();
    free(items_);
    items_ = nullptr;
    capacity_ = 0;
  }
  void swapWith(Vect1p_Vobj& o) noexcept {
    std::swap(capacity_, o.capacity_);
    std::swap(count_, o.count_);
    std::swap(items_, o.items_);
    std::swap(spare_, o.spare_);
  }

  long long capacity_ = 0;
  long long count_ = 0;
  T* items_ = nullptr;
  mutable T spare_{};
};

template <class K>
struct Node_Set_Kobj {
  K key{};
  Node_Set_Kobj* parent = nullptr;
  Node_Set_Kobj* left = nullptr;
  Node_Set_Kobj* right = nullptr;
  int height = 1;
};

// Ordered set of unique keys in an AVL tree.
template <class K>
class Set_Kobj {
public:
  using Node = Node_Set_Kobj<K>;

  Set_Kobj() noexcept = default;
  Set_Kobj(const Set_Kobj&) = delete;
  Set_Kobj& operator=(const Set_Kobj&) = delete;
  ~Set_Kobj() { clear(); }

  long long count() const noexcept { return count_; }
  const Node* root() const noexcept { return root_; }

  // Inserts a copy of key; true when a node was added, false when the key was
  // already there or the node could not be made.
  bool add(const K& key) noexcept {
    long long before = count_;
    root_ = _treeAddData(root_, key, nullptr);
    return count_ != before;
  }
  bool has(const K& key) const noexcept { return containers_detail::treeFind(root_, key) != nullptr; }
  void clear() noexcept {
    _nodeDelRec(root_);
    root_ = nullptr;
  }

  // Inserts a copy of key into the tree under root; returns the new root.
  Node* _treeAddData(Node* root, const K& key, Node* parent) noexcept {
    return containers_detail::treeInsert(
        root, key, parent, [&](Node* p) { return newNode(key, p); }, [](Node*) {});
  }

  Node* _nodeRebalance(Node* node) noexcept { return containers_detail::treeRebalance(node); }

  // Deletes the subtree under node, children first.
  void _nodeDelRec(Node* node) noexcept { containers_detail::treeDelRec(node, count_); }

private:
  Node* newNode(const K& key, Node* parent) noexcept {
    Node* n = new (std::nothrow) Node;
    if (n == nullptr) return nullptr;
    // A node whose key failed to copy would sit out of order: drop it.
    if (!containers_detail::copyItem(n->key, key)) {
      delete n;
      return nullptr;
    }
    n->parent = parent;
    ++count_;
    return n;
  }

  Node* root_ = nullptr;
  long long count_ = 0;
};

template <class K, class V>
struct Node_Map_Kobj2Vobj {
  K key{};
  V value{};
  Node_Map_Kobj2Vobj* parent = nullptr;
  Node_Map_Kobj2Vobj* left = nullptr;
  Node_Map_Kobj2Vobj* right = nullptr;
  int height = 1;
};

// Ordered map with unique keys in an AVL tree.
template <class K, class V>
class Map_Kobj2Vobj {
public:
  using Node = Node_Map_Kobj2Vobj<K, V>;

  Map_Kobj2Vobj() noexcept = default;
  Map_Kobj2Vobj(const Map_Kobj2Vobj&) = delete;
  Map_Kobj2Vobj& operator=(const Map_Kobj2Vobj&) = delete;
  ~Map_Kobj2Vobj() { clear(); }

  long long count() const noexcept { return count_; }
  const Node* root() const noexcept { return root_; }

  // Inserts key with value; an existing key gets the value only when replace is
  // true. True when a node was added.
  bool add(const K& key, const V& value, bool replace) noexcept {
    long long before = count_;
    root_ = _treeAddData(root_, key, value, nullptr, replace);
    return count_ != before;
  }
  // The value stored under key, or null.
  const V* find(const K& key) const noexcept {
    const Node* n = containers_detail::treeFind(root_, key);
    return n ? &n->value : nullptr;
  }
  V* find(const K& key) noexcept {
    Node* n = containers_detail::treeFind(root_, key);
    return n ? &n->value : nullptr;
  }
  bool has(const K& key) const noexcept { return find(key) != nullptr; }
  void clear() noexcept {
    _nodeDelRec(root_);
    root_ = nullptr;
  }

  Node* _treeAddData(Node* root, const K& key, const V& value, Node* parent, bool replace) noexcept {
    return containers_detail::treeInsert(
        root, key, parent, [&](Node* p) { return newNode(key, value, p); },
        [&](Node* n) {
          if (replace) containers_detail::copyItem(n->value, value);
        });
  }

  Node* _nodeRebalance(Node* node) noexcept { return containers_detail::treeRebalance(node); }

  void _nodeDelRec(Node* node) noexcept { containers_detail::treeDelRec(node, count_); }

private:
  Node* newNode(const K& key, const V& value, Node* parent) noexcept {
    Node* n = new (std::nothrow) Node;
    if (n == nullptr) return nullptr;
    if (!containers_detail::copyItem(n->key, key) || !containers_detail::copyItem(n->value, value)) {
      delete n;
      return nullptr;
    }
    n->parent = parent;
    ++count_;
    return n;
  }

  Node* root_ = nullptr;
  long long count_ = 0;
};

// Splits text into lines (LF, CR or CR LF end a line; a zero byte ends one too)
// and stores copies of them in list, which is cleared first. False when some
// line could not be stored; the others are kept.
template <class L>
bool convFromTextOneNL(L& list, const CxStr1p& text) noexcept;
template <>
bool convFromTextOneNL<Vect1p_Vobj<CxStr1p>>(Vect1p_Vobj<CxStr1p>& list, const CxStr1p& text) noexcept;
