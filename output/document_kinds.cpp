// The composer table and the safe PDF names of documents.
#include "output/document_kinds.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "foundation/files/path.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"

namespace {

std::atomic<const LDocumentComposers*> g_composers{nullptr};

// The longest file name the file systems we write to take, and what the PDF's replacement file
// adds to the target's name while it is written beside it ("." before, ".XXXXXX" after).
constexpr size_t kDocumentKindsMaxFileNameBytes = 255;
constexpr size_t kReplacementBytes = 8;

}  // namespace

void LSetDocumentComposers(const LDocumentComposers* composers) { g_composers.store(composers); }
const LDocumentComposers* LGetDocumentComposers() { return g_composers.load(); }

bool LMakeDocumentPdfPath(LShortString& out, const char* folder, const char* name, const char* number) {
  out.Clear();
  LShortString base;
  if (!LJoinPathIfFits(base, folder ? folder : "", "")) return false;
  std::string text = std::string(name ? name : "") + " " + (number ? number : "");
  LShortString safe;
  if (!LMakeSafeFileName(text.c_str(), safe)) return false;
  // Blanks at either end of a file name only hide it in a list.
  std::string_view kept = LTrimmedView(safe.View(), LBlanks::kSpaces);
  static constexpr char kSuffix[] = ".pdf";
  const size_t fixed = sizeof kSuffix - 1 + kReplacementBytes;
  if (base.Length() + fixed >= LShortString::kMaxLength) return false;
  const size_t room = std::min(kDocumentKindsMaxFileNameBytes, LShortString::kMaxLength - base.Length()) - fixed;
  const size_t keep = LUtf8CutLength(kept.data(), kept.size(), room);
  if (keep == 0) return false;
  std::string file(kept.data(), keep);
  file += kSuffix;
  return LJoinPathIfFits(out, folder ? folder : "", file.c_str());
}
