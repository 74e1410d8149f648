#pragma once
// RTF documents read into and written from LRichText (foundation/formats/rich_text.h).
//
// The reader takes what edit views show: text, bold, italic, underline, strike-out, font family
// and size, text and background colours, paragraph alignment, first-line indent and spacing,
// and links of HYPERLINK fields. Everything else is skipped: unknown and ignorable destinations,
// style sheets, document information, headers and footers, pictures and embedded objects (whose
// data is never decoded, run or shown). It refuses a document outright, leaving the output
// untouched, when it is larger than its limit, nests groups deeper than its limit, ends before
// its groups close (cut off) or carries binary data that runs past its end. Bytes in the text
// and \'hh escapes are read in Windows code page 1252; \u characters as UTF-16, where a stray
// surrogate becomes U+FFFD.
//
// The writer produces RTF 1 in code page 1252 with every other character as \u, which the
// reader takes back exactly.
//
// Any thread.

#include <cstddef>
#include <string>

#include "foundation/formats/rich_text.h"

enum LRtfResult {
  kLRtfOk,
  kLRtfNotRtf,     // does not start with "{\rtf"
  kLRtfTooLarge,   // more bytes than the limit
  kLRtfTooDeep,    // groups nested deeper than the limit
  kLRtfCutOff,     // ended inside a group or inside binary data
};

struct LRtfLimits {
  size_t maxBytes = 32u << 20;
  int maxDepth = 256;
};

// On success *out holds the document; on any refusal *out is left as it was.
[[nodiscard]] LRtfResult LReadRtf(const char* data, size_t size, LRichText* out, const LRtfLimits& limits = {});
std::string LWriteRtf(const LRichText& text);
// A sentence for the user about a refusal ("" for kLRtfOk).
const char* LRtfResultText(LRtfResult result);
