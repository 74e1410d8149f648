// Recipient list tokenizer and the recipient check of the mail transports.
#include "net/mail/email_list.h"

#include <cstring>

#include "foundation/formats/email_address.h"
#include "foundation/text/scanning.h"

bool LIsEmailLocalPartChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

namespace {

const char* SkipControlAndBlanks(const char* p) {
  while (*p && static_cast<unsigned char>(*p) <= 32) ++p;
  return p;
}

const char* CopyAddress(const char* p, LStringShortTemplate<char>& out) {
  size_t n = LCopyUntilAny(p, " \t,", out);
  p += n;
  return SkipControlAndBlanks(p);
}

}  // namespace

void LEmailListTokenizer::Begin(const char* text) {
  current.Clear();
  position = text ? text : "";
  position = CopyAddress(position, current);
}

bool LEmailListTokenizer::Next() {
  if (current.IsEmpty()) return false;
  if (*position != ',') {
    current.Clear();
    return false;
  }
  position = SkipControlAndBlanks(position + 1);
  position = CopyAddress(position, current);
  return !current.IsEmpty();
}

bool LIsSendableRecipientList(const char* text) {
  if (!text || !LIsValidEmailList(text)) return false;
  // The list check reads the same 259-byte items as the tokenizer; an address that long may have
  // been cut, and a cut address must not reach the envelope.
  const char* p = text;
  while (*p) {
    size_t n = strcspn(p, " \t,");
    if (n >= LStringShortTemplate<char>::Capacity() - 1) return false;
    p += n;
    p += strspn(p, " \t,\r\n");
  }
  return true;
}
