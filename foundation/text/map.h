#pragma once
// LMap: a small map kept as an LList of {next; key; value} nodes. New keys go to the front, so an
// unsorted map lists its keys newest first; every operation walks the list from the first node.
// Text keys (LMapStringKeyTemplate<char>) are 260-byte texts compared byte for byte; a key longer
// than 259 bytes is cut, on storing and on looking up alike, so a long key finds its own node.
// Maps belong to their owner; none of this is thread-safe.

#include <cstdint>

#include "foundation/text/list.h"
#include "foundation/text/string.h"

template <typename T>
class LMapStringKeyTemplate;

template <>
class LMapStringKeyTemplate<char> : public LStringShortTemplate<char> {
 public:
  LMapStringKeyTemplate() = default;
  LMapStringKeyTemplate(const char* text) : LStringShortTemplate<char>(text) {}  // NOLINT: implicit by design
  LMapStringKeyTemplate(const LStringShortTemplate<char>& text)                   // NOLINT
      : LStringShortTemplate<char>(text) {}
  bool operator==(const LMapStringKeyTemplate& other) const { return strcmp(c_str(), other.c_str()) == 0; }
};

template <typename K, typename V>
struct LMapNode {
  LMapNode* next = nullptr;
  K key{};
  V value{};
};

template <typename K, typename V>
class LMap {
 public:
  using Node = LMapNode<K, V>;

  // Gives the first node with key the value (a text value is replaced by an exact copy); otherwise
  // pushes a new node with key and value at the front.
  void Set(const K& key, const V& value) {
    if (Node* node = FindNode(key)) {
      node->value = value;
      return;
    }
    Node* node = new Node;
    node->key = key;
    node->value = value;
    m_list.PushFront(node);
  }
  void Put(const K& key, const V& value) { Set(key, value); }
  // For 64-bit amounts: a 32-bit value widened.
  void SetFromInt(const K& key, int32_t value) { Set(key, static_cast<V>(value)); }

  // The stored value of the first node with key, else exactly fallback.
  V* Find(const K& key, V* fallback) {
    Node* node = FindNode(key);
    return node ? &node->value : fallback;
  }
  const V* Find(const K& key, const V* fallback) const {
    const Node* node = FindNode(key);
    return node ? &node->value : fallback;
  }
  V* Lookup(const K& key, V* fallback) { return Find(key, fallback); }
  V* Get(const K& key, V* fallback) { return Find(key, fallback); }
  bool Contains(const K& key) const { return FindNode(key) != nullptr; }

  // Sorts the nodes into ascending strcmp order of their keys (equal keys keep their order). False
  // for an empty map.
  bool SortByKey() { return m_list.SortBy(LCompareNodeKeys()); }

  void RemoveAll() { m_list.RemoveAll(); }
  bool IsEmpty() const { return m_list.IsEmpty(); }
  size_t Count() const { return m_list.Count(); }
  Node* First() const { return m_list.First(); }
  LList<Node>& List() { return m_list; }
  typename LList<Node>::Iterator begin() const { return m_list.begin(); }
  typename LList<Node>::Iterator end() const { return m_list.end(); }

  Node* FindNode(const K& key) const {
    for (Node* node = m_list.First(); node; node = node->next)
      if (node->key == key) return node;
    return nullptr;
  }

 private:
  LList<Node> m_list;
};
