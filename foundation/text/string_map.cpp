// The red-black tree of LStringMap: lookups, insertion with its fix-up, removal with its fix-up,
// the in-order walk, then the form-urlencoded reading and writing.
#include "foundation/text/string_map.h"

#include <cstring>
#include <string>

#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

using Node = LStringMap::Node;

int ColorOf(const Node* node) { return node ? node->color : LStringMap::kBlack; }

Node* Leftmost(Node* node) {
  while (node && node->left) node = node->left;
  return node;
}

}  // namespace

LStringMap& LStringMap::operator=(LStringMap&& other) noexcept {
  if (this != &other) {
    DeleteNodes(m_root);
    m_root = other.m_root;
    other.m_root = nullptr;
  }
  return *this;
}

Node* LStringMap::Find(const char* key) const {
  const char* wanted = key ? key : "";
  Node* node = m_root;
  while (node) {
    int c = strcmp(node->key.c_str(), wanted);
    if (c == 0) return node;
    node = c > 0 ? node->left : node->right;
  }
  return nullptr;
}

const char* LStringMap::FindValue(const char* key) const {
  Node* node = Find(key);
  return node && node->value ? node->value->c_str() : nullptr;
}

void LStringMap::Set(const char* key, LStringLongTemplate<char>* value) {
  if (Node* node = Find(key)) {
    if (node->value != value) delete node->value;
    node->value = value;
    return;
  }
  Add(key, value);
}

void LStringMap::Add(const char* key, LStringLongTemplate<char>* value) {
  Node* node = new Node;
  node->key.AssignText(key ? key : "");
  node->value = value;
  Insert(node);
}

void LStringMap::Insert(Node* node) {
  Node* parent = nullptr;
  Node* cursor = m_root;
  bool left = false;
  while (cursor) {
    parent = cursor;
    left = strcmp(cursor->key.c_str(), node->key.c_str()) > 0;  // equal keys go right
    cursor = left ? cursor->left : cursor->right;
  }
  node->parent = parent;
  node->color = kRed;
  if (!parent) m_root = node;
  else if (left) parent->left = node;
  else parent->right = node;
  FixAfterInsert(node);
}

// The child of node on the right side (or the left one). The balancing code below is written once
// for one side and serves the mirror case by this choice.
LStringMap::Node*& LStringMap::ChildOf(Node* node, bool right) { return right ? node->right : node->left; }

void LStringMap::Rotate(Node* node, bool right) {
  Node* pivot = ChildOf(node, !right);
  Node* inner = ChildOf(pivot, right);
  ChildOf(node, !right) = inner;
  if (inner) inner->parent = node;
  pivot->parent = node->parent;
  if (!node->parent) m_root = pivot;
  else ChildOf(node->parent, node == node->parent->right) = pivot;
  ChildOf(pivot, right) = node;
  node->parent = pivot;
}

void LStringMap::FixAfterInsert(Node* node) {
  while (node != m_root && node->parent->color == kRed) {
    Node* parent = node->parent;
    Node* grandparent = parent->parent;  // a red parent is never the root
    bool right = parent == grandparent->right;
    Node* uncle = ChildOf(grandparent, !right);
    if (ColorOf(uncle) == kRed) {
      parent->color = kBlack;
      uncle->color = kBlack;
      grandparent->color = kRed;
      node = grandparent;
      continue;
    }
    if (node == ChildOf(parent, !right)) {  // inner child: rotate it to the outside first
      node = parent;
      Rotate(node, right);
      parent = node->parent;
    }
    parent->color = kBlack;
    grandparent->color = kRed;
    Rotate(grandparent, !right);
  }
  m_root->color = kBlack;
  m_root->parent = nullptr;
}

void LStringMap::RemoveNode(Node* node) {
  if (!node) return;
  // Replaces the subtree at from by the one at to (which may be none).
  auto transplant = [this](Node* from, Node* to) {
    if (!from->parent) m_root = to;
    else if (from == from->parent->left) from->parent->left = to;
    else from->parent->right = to;
    if (to) to->parent = from->parent;
  };
  int removedColor = node->color;
  Node* child;        // what takes the place of the node that left the tree
  Node* childParent;  // its parent (the child itself may be none)
  if (!node->left) {
    child = node->right;
    childParent = node->parent;
    transplant(node, node->right);
  } else if (!node->right) {
    child = node->left;
    childParent = node->parent;
    transplant(node, node->left);
  } else {
    // Two children: the successor takes the node's place, colour and links.
    Node* successor = Leftmost(node->right);
    removedColor = successor->color;
    child = successor->right;
    if (successor->parent == node) {
      childParent = successor;
    } else {
      childParent = successor->parent;
      transplant(successor, successor->right);
      successor->right = node->right;
      successor->right->parent = successor;
    }
    transplant(node, successor);
    successor->left = node->left;
    successor->left->parent = successor;
    successor->color = node->color;
  }
  node->left = node->right = node->parent = nullptr;
  delete node;
  if (removedColor == kBlack) FixAfterRemove(child, childParent);
}

void LStringMap::FixAfterRemove(Node* node, Node* parent) {
  while (node != m_root && ColorOf(node) == kBlack) {
    bool right = node != parent->left;  // node may be null: then it stands where parent has none
    Node* sibling = ChildOf(parent, !right);
    if (ColorOf(sibling) == kRed) {
      sibling->color = kBlack;
      parent->color = kRed;
      Rotate(parent, right);
      sibling = ChildOf(parent, !right);
    }
    if (ColorOf(sibling->left) == kBlack && ColorOf(sibling->right) == kBlack) {
      sibling->color = kRed;
      node = parent;
      parent = node->parent;
    } else {
      if (ColorOf(ChildOf(sibling, !right)) == kBlack) {
        ChildOf(sibling, right)->color = kBlack;
        sibling->color = kRed;
        Rotate(sibling, !right);
        sibling = ChildOf(parent, !right);
      }
      sibling->color = parent->color;
      parent->color = kBlack;
      ChildOf(sibling, !right)->color = kBlack;
      Rotate(parent, right);
      node = m_root;
      parent = nullptr;
    }
  }
  if (node) node->color = kBlack;
}

void LStringMap::DeleteNodes(Node* node) {
  // Iterative, so a degenerate input cannot exhaust the stack: unlink leaves bottom-up.
  while (node) {
    if (node->left) {
      node = node->left;
    } else if (node->right) {
      node = node->right;
    } else {
      Node* parent = node->parent;
      if (parent) (parent->left == node ? parent->left : parent->right) = nullptr;
      delete node;
      node = parent;
    }
  }
}

Node* LStringMap::First() const { return Leftmost(m_root); }

Node* LStringMap::Next(const Node* node) {
  if (!node) return nullptr;
  if (node->right) return Leftmost(node->right);
  const Node* child = node;
  Node* parent = node->parent;
  while (parent && child == parent->right) {
    child = parent;
    parent = parent->parent;
  }
  return parent;
}

size_t LStringMap::Count() const {
  size_t n = 0;
  for (Node* node = First(); node; node = Next(node)) ++n;
  return n;
}

// ---- Form-urlencoded text -------------------------------------------------------------------------

void LStringMap::ToUrlEncoded(LStringLongTemplate<char>& out) const {
  bool first = true;
  for (Node* node = First(); node; node = Next(node)) {
    if (!first) LAppendText(out, "&");
    first = false;
    for (char c : node->key.View()) LAppendUrlEncodedChar(out, static_cast<unsigned char>(c));
    LAppendText(out, "=");
    if (node->value)
      for (char c : node->value->View()) LAppendUrlEncodedChar(out, static_cast<unsigned char>(c));
  }
}

namespace {

// Decodes '+' and %XX; a '%' without two hex digits stays as it is. Zero bytes are left out: the
// system's texts end at their first zero byte, so one would silently cut the key or value.
std::string DecodeFormText(const char* begin, const char* end) {
  std::string out;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '+') {
      out += ' ';
    } else if (*p == '%' && end - p >= 3 && LHexDigitValue(p[1]) >= 0 && LHexDigitValue(p[2]) >= 0) {
      char byte = static_cast<char>(LHexDigitValue(p[1]) * 16 + LHexDigitValue(p[2]));
      if (byte != 0) out += byte;
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

void LStringMap::ParseUrlEncoded(const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '&');
    if (!end) end = p + strlen(p);
    const char* equals = static_cast<const char*>(memchr(p, '=', static_cast<size_t>(end - p)));
    const char* nameEnd = equals ? equals : end;
    std::string name = DecodeFormText(p, nameEnd);
    if (!name.empty()) {
      std::string value = equals ? DecodeFormText(equals + 1, end) : std::string();
      Add(name.c_str(), value.c_str());
    }
    p = *end ? end + 1 : end;
  }
}
