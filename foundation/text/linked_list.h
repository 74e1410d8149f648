#pragma once
// Freeing a chain of nodes linked through a pointer member of their own (`next` unless another
// member is named), for the owners that link their nodes themselves because they keep more than a
// list does: a record's fields with their last field and name index, an XML element's children with
// the last child. Every other list is an LList (foundation/text/list.h). For example
//   LFreeLinked<LDataField, &LDataField::m_next>(m_fields);
//
// Thread safety: a chain belongs to the thread that holds it.

// Deletes every node of the chain, one after another (never recursing along it), and empties head.
template <class Node, Node* Node::*Next = &Node::next>
void LFreeLinked(Node*& head) {
  while (head) {
    Node* node = head;
    head = node->*Next;
    delete node;
  }
}
