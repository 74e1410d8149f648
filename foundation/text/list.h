#pragma once
// The intrusive singly linked list LList and what is built on it: sorting by a strict weak
// ordering, the sorted text list LTextListItem, lists of owned texts (LTextNode) and text-key pairs
// (AddTextKeyPair). A list and its nodes belong to the code that holds them; none of
// this is thread-safe.
//
// Every node type carries its own `next` pointer; the list owns its nodes and deletes them with
// `delete`, so each node type's destructor frees what the node owns. A holder of nodes that are not
// its own (tasks registered by name, threads that delete themselves) unlinks them with RemoveAfter
// before its list goes.

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foundation/text/string.h"

template <typename T>
class LList {
 public:
  class Iterator {
   public:
    explicit Iterator(T* node = nullptr) : m_node(node) {}
    T& operator*() const { return *m_node; }
    T* operator->() const { return m_node; }
    T* Node() const { return m_node; }
    Iterator& operator++() {
      m_node = m_node->next;
      return *this;
    }
    bool operator==(const Iterator& other) const { return m_node == other.m_node; }
    bool operator!=(const Iterator& other) const { return m_node != other.m_node; }
    bool AtEnd() const { return m_node == nullptr; }

   private:
    friend class LList;
    T* m_node;
  };

  LList() = default;
  LList(const LList&) = delete;
  LList& operator=(const LList&) = delete;
  LList(LList&& other) noexcept : m_first(other.m_first) { other.m_first = nullptr; }
  LList& operator=(LList&& other) noexcept {
    if (this != &other) {
      RemoveAll();
      m_first = other.m_first;
      other.m_first = nullptr;
    }
    return *this;
  }
  ~LList() { RemoveAll(); }

  T* First() const { return m_first; }
  bool IsEmpty() const { return m_first == nullptr; }
  size_t Count() const {
    size_t n = 0;
    for (T* p = m_first; p; p = p->next) ++n;
    return n;
  }
  Iterator begin() const { return Iterator(m_first); }
  Iterator end() const { return Iterator(); }

  // Takes ownership of node and puts it at the front.
  void PushFront(T* node) {
    node->next = m_first;
    m_first = node;
  }
  // Takes ownership of node and puts it at the end (walks the list).
  void PushBack(T* node) {
    node->next = nullptr;
    T** link = &m_first;
    while (*link) link = &(*link)->next;
    *link = node;
  }
  // Puts nodes at the end of a list in constant time each, where PushBack walks the list: for a
  // reader that builds a long list from outside input. It keeps the last node, so the list changes
  // only through it while it is in use.
  class Appender {
   public:
    explicit Appender(LList& list) : m_list(list), m_last(list.m_first) {
      while (m_last && m_last->next) m_last = m_last->next;
    }
    // Takes ownership of node and puts it at the end.
    void Append(T* node) {
      m_list.InsertAfter(m_last, node);
      m_last = node;
    }

   private:
    LList& m_list;
    T* m_last;
  };

  // Takes ownership of node and puts it right after position (at the front for none).
  void InsertAfter(T* position, T* node) {
    if (!position) {
      PushFront(node);
      return;
    }
    node->next = position->next;
    position->next = node;
  }

  // Deletes every node; the list ends empty.
  void RemoveAll() {
    while (m_first) {
      T* node = m_first;
      m_first = node->next;
      delete node;
    }
  }

  // Deletes every node after position, which is in this list (every node for none): the list
  // ends at position.
  void RemoveAllAfter(T* position) {
    if (!position) {
      RemoveAll();
      return;
    }
    while (T* node = position->next) {
      position->next = node->next;
      delete node;
    }
  }

  // Unlinks the node the iterator points at, moves the iterator to the following node and hands the
  // node to the caller, who deletes it. None when the iterator is at the end or its node is not in
  // this list (the iterator then stays).
  T* RemoveAt(Iterator& it) {
    if (!it.m_node) return nullptr;
    for (T** link = &m_first; *link; link = &(*link)->next) {
      if (*link == it.m_node) {
        T* node = *link;
        *link = node->next;
        it.m_node = node->next;
        node->next = nullptr;
        return node;
      }
    }
    return nullptr;
  }

  // Unlinks the node after position, which is in this list (the first node for none), and hands
  // it to the caller, who deletes it; none when there is no such node. O(1): a walk that keeps the
  // node before the one it is at removes nodes as it goes.
  T* RemoveAfter(T* position) {
    T** link = position ? &position->next : &m_first;
    T* node = *link;
    if (!node) return nullptr;
    *link = node->next;
    node->next = nullptr;
    return node;
  }

  // Inserts node before the first node that less(*node, that node) puts after it, that is after
  // every node it does not come before; a list built this way is sorted by less (a strict weak
  // ordering) with insertion order among equal nodes. Takes ownership of node.
  template <typename Less>
  void InsertSortedBy(T* node, Less less) {
    T** link = &m_first;
    while (*link && !less(*node, **link)) link = &(*link)->next;
    node->next = *link;
    *link = node;
  }

  // For lists of text items: InsertSortedBy of the texts compared by strncasecmp over 260 bytes.
  void InsertSorted(T* item)
    requires requires(const T& node) { node.text.c_str(); }
  {
    InsertSortedBy(item, [](const T& a, const T& b) { return strncasecmp(a.text.c_str(), b.text.c_str(), 260) < 0; });
  }

  // Sorts the nodes by less, a strict weak ordering; nodes that compare equal keep their order.
  // False for an empty list.
  template <typename Less>
  bool SortBy(Less less) {
    if (!m_first) return false;
    std::vector<T*> nodes;
    for (T* p = m_first; p; p = p->next) nodes.push_back(p);
    std::stable_sort(nodes.begin(), nodes.end(), [&](T* a, T* b) { return less(*a, *b); });
    for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->next = nodes[i + 1];
    nodes.back()->next = nullptr;
    m_first = nodes.front();
    return true;
  }

 private:
  T* m_first = nullptr;
};

// ---- Orderings of nodes (strict weak; the sort keeps equal nodes in their order) ---------------

// Ascending strcmp of a node's 260-byte text key (the member `key`, or `text` for text items).
struct LCompareNodeKeys {
  template <typename Node>
  bool operator()(const Node& a, const Node& b) const {
    return strcmp(KeyOf(a), KeyOf(b)) < 0;
  }
  template <typename Node>
  static const char* KeyOf(const Node& node) {
    if constexpr (requires { node.key; }) return static_cast<const char*>(node.key);
    else return static_cast<const char*>(node.text);
  }
};

// Ascending strncasecmp (260 bytes) of the same key: ASCII letters without regard to case.
struct LCompareNodeKeysNoCase {
  template <typename Node>
  bool operator()(const Node& a, const Node& b) const {
    return strncasecmp(LCompareNodeKeys::KeyOf(a), LCompareNodeKeys::KeyOf(b), 260) < 0;
  }
};

// Ascending by a signed 64-bit member `value` (tax lines).
struct LCompareNodeInt64 {
  template <typename Node>
  bool operator()(const Node& a, const Node& b) const {
    return static_cast<int64_t>(a.value) < static_cast<int64_t>(b.value);
  }
};

// Descending by an unsigned 32-bit member `value` (documents).
struct LCompareNodeUint32Descending {
  template <typename Node>
  bool operator()(const Node& a, const Node& b) const {
    return static_cast<uint32_t>(a.value) > static_cast<uint32_t>(b.value);
  }
};

// Three-way strcmp of two C strings (0 when equal), for code that compares texts directly.
inline int LCompareStrings(const char* a, const char* b) {
  int c = strcmp(a ? a : "", b ? b : "");
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- Text lists -----------------------------------------------------------------------------------

// A node holding a 260-byte text.
struct LTextListItem {
  LTextListItem* next = nullptr;
  LStringShortTemplate<char> text;

  LTextListItem() = default;
  explicit LTextListItem(const char* value) : text(value) {}
};

// A node holding an owned text of any length (an LList<LTextNode> frees the texts with the nodes).
struct LTextNode {
  LTextNode* next = nullptr;
  char* text = nullptr;

  LTextNode() = default;
  explicit LTextNode(const char* value);
  LTextNode(const LTextNode&) = delete;
  LTextNode& operator=(const LTextNode&) = delete;
  ~LTextNode() { delete[] text; }
};

// A node pairing a text with a 260-byte key.
struct LTextKeyPair {
  LTextKeyPair* next = nullptr;
  LStringLongTemplate<char> text;
  LStringShortTemplate<char> key;
};

// When a pair with an equal text is in the list its key is replaced; otherwise a new pair
// {text, key} is put at the head of the list.
void AddTextKeyPair(LList<LTextKeyPair>& list, const char* text, const char* key);
