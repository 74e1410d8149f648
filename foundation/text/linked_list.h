#pragma once
// Lists linked through a pointer member of their own nodes (`next` unless another member is
// named): the one way such a list is appended to, counted and freed. The list is a pointer to its
// first node, held by whoever owns the nodes; nodes are made with new. For example
//   LAppendLinked(transaction.m_lines, line);
//   LFreeLinked<LDataField, &LDataField::m_next>(m_fields);
//
// Thread safety: a list belongs to the thread that holds it.

#include <cstddef>

// Puts node (its link emptied) at the end of the list that head starts.
template <class Node, Node* Node::*Next = &Node::next>
void LAppendLinked(Node*& head, Node* node) {
  node->*Next = nullptr;
  Node** tail = &head;
  while (*tail) tail = &((*tail)->*Next);
  *tail = node;
}

// Deletes every node of the list, one after another (never recursing along the list), and
// empties head.
template <class Node, Node* Node::*Next = &Node::next>
void LFreeLinked(Node*& head) {
  while (head) {
    Node* node = head;
    head = node->*Next;
    delete node;
  }
}

// The number of nodes of the list that head starts.
template <class Node, Node* Node::*Next = &Node::next>
size_t LCountLinked(const Node* head) {
  size_t count = 0;
  for (; head; head = head->*Next) ++count;
  return count;
}
