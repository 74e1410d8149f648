// Text lists: owned-text nodes and text-key pairs.
#include "foundation/text/list.h"

LTextNode::LTextNode(const char* value) {
  // A null value is stored as an empty text: one byte, just the terminator.
  size_t n = value ? strlen(value) : 0;
  text = new char[n + 1];
  if (n) memcpy(text, value, n);
  text[n] = 0;
}

void AddTextKeyPair(LList<LTextKeyPair>& list, const char* text, const char* key) {
  const char* wanted = text ? text : "";
  // A text already listed gets its key replaced in place, so adding it twice leaves one pair.
  for (LTextKeyPair& pair : list) {
    if (strcmp(pair.text.c_str(), wanted) == 0) {
      pair.key = key;
      return;
    }
  }
  LTextKeyPair* pair = new LTextKeyPair;
  pair->text.AssignText(wanted);
  pair->key = key;
  list.PushFront(pair);
}
