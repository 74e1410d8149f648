// Form decoding: one core loop that copies runs of plain bytes at once and decodes '+' and '%'
// escapes, used by every decoder; then the well-formedness test of stored texts.
#include "foundation/store/url_codec.h"

#include <cstring>

namespace {

int UrlCodecHexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Where decoded bytes go: a growable text or a bounded buffer.
struct LDecodeSink {
  LLongString* text = nullptr;
  char* data = nullptr;
  uint64_t length = 0;
  uint64_t capacity = 0;
  bool dropped = false;

  // Appends n bytes. A growable text grows four-fold (at least to 260 bytes) and never past
  // its maximum capacity; a bounded buffer drops what does not fit.
  void Append(const char* bytes, uint64_t n) {
    if (n == 0) return;
    if (text) {
      uint64_t len = text->Length();
      uint64_t need = len + n + 1;
      if (need > LLongString::kMaxCapacity) {
        if (len + 1 >= LLongString::kMaxCapacity) return;
        n = LLongString::kMaxCapacity - 1 - len;
        need = LLongString::kMaxCapacity;
      }
      if (text->Capacity() < need) {
        uint64_t cap = text->Capacity() < 260 ? 260 : text->Capacity();
        while (cap < need) cap = cap > LLongString::kMaxCapacity / 4 ? LLongString::kMaxCapacity : cap * 4;
        text->Reserve(cap);
      }
      memcpy(text->Data() + len, bytes, n);
      text->SetLength(len + n);
    } else {
      uint64_t room = capacity > length ? capacity - length : 0;
      if (n > room) {
        n = room;
        dropped = true;
      }
      memcpy(data + length, bytes, n);
      length += n;
    }
  }
};

// Decodes text until stop1 or stop2 (or the end) into sink; returns the bytes consumed. A stop
// byte of 0 stops nowhere but at the end.
// A longer set of stop bytes may be given in stopSet instead.
uint64_t DecodeInto(LDecodeSink& sink, const char* text, char stop1, char stop2, const char* stopSet = nullptr) {
  if (!text) return 0;
  const char* p = text;
  auto isStop = [&](char c) { return c == stop1 || c == stop2 || (stopSet && c && strchr(stopSet, c)); };
  for (;;) {
    const char* run = p;
    while (*p && *p != '%' && *p != '+' && !isStop(*p)) ++p;
    sink.Append(run, static_cast<uint64_t>(p - run));
    char c = *p;
    if (c == 0 || isStop(c)) break;
    if (c == '+') {
      sink.Append(" ", 1);
      ++p;
      continue;
    }
    // '%': a cut escape drops itself and ends the text.
    if (p[1] == 0 || p[2] == 0) {
      p += p[1] == 0 ? 1 : 2;
      break;
    }
    int hi = UrlCodecHexValue(static_cast<unsigned char>(p[1]));
    int lo = UrlCodecHexValue(static_cast<unsigned char>(p[2]));
    char decoded = static_cast<char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
    if (decoded != 0) sink.Append(&decoded, 1);
    p += 3;
  }
  return static_cast<uint64_t>(p - text);
}

uint64_t DecodeToText(LLongString& out, const char* text, char stop1, char stop2, const char* stopSet = nullptr) {
  LDecodeSink sink;
  sink.text = &out;
  uint64_t used = DecodeInto(sink, text, stop1, stop2, stopSet);
  if (!out.IsSet()) out.Reserve(1);  // the result is always a terminated text
  out.SetLength(out.Length());
  return used;
}

}  // namespace

uint64_t LUrlDecodeUntilAnyOf(LLongString& out, const char* text, const char* stopSet) {
  size_t stops = stopSet ? strlen(stopSet) : 0;
  if (stops <= 2) return DecodeToText(out, text, stops > 0 ? stopSet[0] : 0, stops > 1 ? stopSet[1] : 0);
  return DecodeToText(out, text, 0, 0, stopSet);
}

uint64_t LUrlDecodeUntilChar(LLongString& out, const char* text, char stop) { return DecodeToText(out, text, stop, stop); }

uint64_t LUrlDecodeAppend(LLongString& out, const char* text) { return DecodeToText(out, text, 0, 0); }

uint64_t LUrlDecodeToBuffer(char* data, uint64_t* length, uint64_t capacity, const char* text) {
  LDecodeSink sink;
  sink.data = data;
  sink.length = *length;
  sink.capacity = capacity;
  uint64_t used = DecodeInto(sink, text, 0, 0);
  if (sink.dropped) {
    // The buffer filled up: do not keep the first bytes of a character whose rest was dropped.
    uint64_t cut = sink.length;
    while (cut > *length && (static_cast<unsigned char>(data[cut - 1]) & 0xC0) == 0x80) --cut;
    if (cut > *length) {
      unsigned char lead = static_cast<unsigned char>(data[cut - 1]);
      uint64_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (sink.length - (cut - 1) < need) sink.length = cut - 1;
    }
  }
  *length = sink.length;
  return used;
}

bool LIsWellFormedUrlEncoding(std::string_view text) {
  if (text.empty()) return true;
  const char* p = text.data();
  const char* end = p + text.size();
  if (memchr(p, 0, text.size())) return false;
  while ((p = static_cast<const char*>(memchr(p, '%', static_cast<size_t>(end - p)))) != nullptr) {
    if (end - p < 3) return false;
    if (UrlCodecHexValue(static_cast<unsigned char>(p[1])) < 0 || UrlCodecHexValue(static_cast<unsigned char>(p[2])) < 0) return false;
    p += 3;
  }
  return true;
}

bool LHasUrlEscapes(std::string_view text) {
  // One pass over the bytes (find_first_of of a set looks each byte up in the set apart).
  for (const char c : text)
    if (c == '%' || c == '+') return true;
  return false;
}
