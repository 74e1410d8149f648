#pragma once
// Keeping the business's document style in step with the shared style templates, and the gallery
// of thumbnails the options sheet offers the styles by.
//
// The style update refreshes Misc "InvoiceStyle" from the shared template it names (the start-up
// runs it once per user for every business). The gallery thread draws a sample invoice with every
// template into a small picture; the sample lives in the thread's own business context, in memory
// only: nothing is saved or deleted in the business's tables and no draft number is taken.
//
// Thread rule: the update runs on the caller's thread; the gallery's slots are written only by its
// thread and read by others after its done signal.

#include <memory>
#include <vector>

#include "foundation/text/string.h"
#include "foundation/threads/signal_object.h"
#include "foundation/threads/thread.h"
#include "graphics/bitmap.h"
#include "graphics/image.h"

class LProfile;

// The style update of one business: InvoiceStyle (a style without colours of its own first takes
// the "default" template's fields) takes all fields of the shared template of its Name (matched
// ignoring case; default "Default"); a style named exactly "custom" instead gains the fields it
// lacks from the standard template that shares most values with the shared "custom" template,
// and so does that template. A name no template has leaves the style as it was. False when a
// changed record could not be saved.
[[nodiscard]] bool UpdateBusinessStyleFromTemplate(LProfile& profile);

// The start-up's style update, once per user: while the per-user setting
// UpdateFunctions/TemplateUpdate is empty or "0", every business (the default one and those under
// MultiBus) is updated, then the setting becomes "1". A business whose style could not be saved is
// logged and leaves the setting as it was, so the next start tries again; so does a start while
// there is no shared Templates table yet.
void LRunStyleUpdateOncePerUser();

// The size a thumbnail is fitted into, keeping the page's proportions (99 x 140 for A4).
inline constexpr int kThumbnailWidth = 105;
inline constexpr int kThumbnailHeight = 140;

// The gallery's sample invoice drawn in the business's own style (Misc "InvoiceStyle" as stored
// now) on an A4 page, fitted into width x height pixels; in memory only, as the gallery's. False
// (out empty) when it could not be drawn (no page composers installed, a closed business).
bool LDrawStyleSample(LProfile& profile, int width, int height, LBitmap& out);

class LTemplateThumbnailThread : public LThread {
 public:
  struct Slot {
    LShortString name;     // the template the slot was drawn with
    LBitmap bitmap;        // the thumbnail's pixels (empty until drawn)
    std::unique_ptr<LGuiCocoaImage> image;  // the same as a platform image
  };

  // The business folder whose sample invoice is drawn; the thread opens its own context.
  explicit LTemplateThumbnailThread(const char* businessFolder);
  ~LTemplateThumbnailThread() override;

  // The gallery: n + 2 slots for n templates, "default" and "custom" first, then the others by
  // name ignoring case; writes the done signal at the end.
  void Run() override;
  // Draws one slot (only while there is room): the sample invoice with the template on a 595 x 842
  // page, fitted into the thumbnail size.
  void DrawThumbnail(const char* invoiceNumber, const char* templateName, const char* label);
  // Remakes the slot array with n empty slots.
  void ResizeSlots(int n);

  LSignalObject& Done() { return m_done; }
  // Read after Done is set.
  int Count() const { return m_count; }
  int Capacity() const { return static_cast<int>(m_slots.size()); }
  const Slot& SlotAt(int i) const { return *m_slots[static_cast<size_t>(i)]; }

 private:
  LShortString m_folder;
  LProfile* m_business = nullptr;  // the thread's own context, while Run runs
  std::vector<std::unique_ptr<Slot>> m_slots;
  int m_count = 0;
  LSignalObject m_done;
};
