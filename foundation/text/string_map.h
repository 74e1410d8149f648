#pragma once
// LStringMap: a text-keyed red-black tree (request parameters, session values, XML attributes).
// Keys are compared with strcmp (an unset key reads as ""); smaller keys go left. The map owns its
// keys and value objects. A map belongs to its owner; it is not thread-safe.

#include <cstddef>

#include "foundation/text/string.h"

class LStringMap {
 public:
  struct Node {
    LStringLongTemplate<char> key;
    LStringLongTemplate<char>* value = nullptr;  // owned; may be none
    int color = 1;                               // 1 red, 0 black
    Node* left = nullptr;
    Node* right = nullptr;
    Node* parent = nullptr;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { delete value; }
  };
  static constexpr int kRed = 1;
  static constexpr int kBlack = 0;

  LStringMap() = default;
  LStringMap(const LStringMap&) = delete;
  LStringMap& operator=(const LStringMap&) = delete;
  LStringMap(LStringMap&& other) noexcept : m_root(other.m_root) { other.m_root = nullptr; }
  LStringMap& operator=(LStringMap&& other) noexcept;
  ~LStringMap() { DeleteNodes(m_root); }

  // The node with key: descends from the root, going left where the node's key is greater. With
  // repeated keys (Add), whichever equal node the descent meets first.
  Node* Find(const char* key) const;
  Node* FindNode(const char* key) const { return Find(key); }
  // The value text of key, or null when the key is missing or holds no value.
  const char* FindValue(const char* key) const;

  // Gives key the value object (taking ownership; the old value object is deleted), or adds a
  // new node when the key is missing.
  void Set(const char* key, LStringLongTemplate<char>* value);
  void Set(const char* key, const char* value) { Set(key, new LStringLongTemplate<char>(value ? value : "")); }
  // Adds a node without looking for the key (taking ownership of value); repeated keys stay in
  // insertion order within key order.
  void Add(const char* key, LStringLongTemplate<char>* value);
  void Add(const char* key, const char* value) { Add(key, new LStringLongTemplate<char>(value ? value : "")); }

  // Removes the node from the tree and frees it with its key and value; nothing for none.
  void RemoveNode(Node* node);
  void RemoveAll() {
    DeleteNodes(m_root);
    m_root = nullptr;
  }

  // In-order walk: the node with the smallest key, and the one after node (none at the end).
  Node* First() const;
  static Node* Next(const Node* node);
  Node* Root() const { return m_root; }
  bool IsEmpty() const { return m_root == nullptr; }
  size_t Count() const;

  // Writes every pair in ascending key order as key=value joined by '&', keys and values
  // URL-encoded (A-Z a-z 0-9 ! - . _ ~ kept, every other byte as %XX). Appends to out.
  void ToUrlEncoded(LStringLongTemplate<char>& out) const;
  // Adds the pairs of a form-urlencoded text: split at '&' and '=', '+' read as a blank and '%'
  // with two hex digits as that byte; pairs with an empty name are skipped; a repeated name is
  // added again.
  void ParseUrlEncoded(const char* text);

 private:
  void Insert(Node* node);
  void FixAfterInsert(Node* node);
  void FixAfterRemove(Node* node, Node* parent);
  // Turns node down to its right side (right) or its left side, its other child taking its place.
  void Rotate(Node* node, bool right);
  static Node*& ChildOf(Node* node, bool right);
  static void DeleteNodes(Node* node);

  Node* m_root = nullptr;
};
