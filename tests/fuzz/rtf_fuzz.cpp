// Fuzz target for the RTF reader: any bytes must read or be refused cleanly; a document read must
// keep the rich text's invariants and come back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/formats/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LRichText text;
  LRtfLimits limits;
  limits.maxDepth = 64;
  if (LReadRtf(reinterpret_cast<const char*>(data), size, &text, limits) != kLRtfOk) return 0;
  size_t covered = 0;
  for (const LRichRun& run : text.Runs()) {
    if (run.length == 0) abort();
    covered += run.length;
  }
  if (covered != text.Text().size() || text.ParagraphCount() != text.ParagraphOf(text.Text().size()) + 1) abort();
  std::string rtf = LWriteRtf(text);
  LRichText again;
  if (LReadRtf(rtf.data(), rtf.size(), &again) != kLRtfOk || again.Text() != text.Text()) abort();
  return 0;
}
