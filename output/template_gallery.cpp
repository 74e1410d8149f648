// The style update, then the gallery thread: its slots, the sample invoice and the thumbnails.

#include "output/template_gallery.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/context/temp_record_storage.h"
#include "business/documents/document_recording.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "graphics/paint_device.h"
#include "output/document_kinds.h"
#include "output/template_style.h"

namespace {

// The shared Templates table, or "" when there is none (it is never made here).
std::string TemplateGalleryTemplatesFolder() {
  const std::string shared = LGetSharedFolderCached();
  if (shared.empty()) return "";
  const std::string folder = shared + "/Templates";
  struct stat st;
  // A plain file of that name, or a failed stat, counts as no table.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : "";
}

// A record without a Name reads as "Default", so an unnamed style follows the default template.
// The case is kept, and comparisons with "custom" here are exact.
std::string NameOf(const LDataRecord& record) {
  LShortString name;
  record.GetString("Name", "Default", name);
  return name.c_str();
}

// How many live fields of a equal the same field of b exactly.
int SharedValues(const LDataRecord& a, const LDataRecord& b) {
  int shared = 0;
  LLongString value;
  for (const LDataField* f = a.FirstField(); f; f = f->m_next) {
    // Binary fields are left out because the comparison below is of text. A field that b lacks is
    // no match, even when its value in a is empty.
    if (!f->IsLive() || f->m_binary || !b.HasField(f->m_name)) continue;
    b.GetLongString(f->m_name, "", value);
    if (value.View() == f->m_value.View()) ++shared;
  }
  return shared;
}

// Adds to record each live field of source that record does not have.
void AddMissingFields(LDataRecord& record, const LDataRecord& source) {
  for (const LDataField* f = source.FirstField(); f; f = f->m_next) {
    // Presence decides, not the value: a field the record already has is kept even where source
    // differs.
    if (f->IsLive() && !f->m_binary && !record.HasField(f->m_name)) record.SetString(f->m_name, f->m_value.View());
  }
}

// A style named "custom": the standard template that shares most values with the shared "custom"
// template lends both the fields they lack.
bool CompleteCustomStyle(LDataRecord& style, const std::string& templates) {
  LDataRecord found;
  // No shared "custom" template means there is nothing to complete, which counts as success, not
  // as a failed save.
  if (!FindRecordByName(templates.c_str(), &found, "custom")) return true;
  LDataRecord custom;  // bound, so that what it gains is saved
  custom.Get(templates.c_str(), found.Key());
  LShortString winnerKey;
  int best = 0;
  for (LDataTableScan scan(templates.c_str()); scan.Record().IsBound(); scan.Next()) {
    // The "custom" template shares every compared value with itself and would win the scan.
    if (NameOf(scan.Record()) == "custom") continue;
    const int shared = SharedValues(custom, scan.Record());
    // Strictly greater, so the first template in scan order wins a tie: with counts 4, 7 and 7 the
    // second one lends its fields.
    if (shared > best) {
      best = shared;
      winnerKey = scan.Record().Key();
    }
  }
  if (best == 0) return true;
  LDataRecord winner;
  if (!LDataRecord::ReadFile(templates.c_str(), winnerKey, &winner)) return true;
  // Only custom is committed here; the caller commits style. The winner was chosen by comparing
  // with the shared template, not with style, so both are completed from the same source.
  AddMissingFields(style, winner);
  AddMissingFields(custom, winner);
  return custom.Commit();
}

// The sample invoice of the gallery, in the business context's in-memory store under a key no
// invoice on file has: its key, or "" when the context has no such store.
std::string GalleryAddSampleInvoice(LProfile& profile) {
  if (!profile.m_tempInvoices) return "";
  std::string key = "SAMPLE";
  // The key must be free in all three invoice tables. With SAMPLE and SAMPLE-1 on file, the loop
  // ends at SAMPLE-2.
  for (int n = 1; LRecordExists(profile.m_invoices->Folder(), key.c_str()) ||
                  LRecordExists(profile.m_recurringInvoices->Folder(), key.c_str()) ||
                  LRecordExists(profile.m_draftInvoices->Folder(), key.c_str());
       ++n)
    key = "SAMPLE-" + std::to_string(n);
  LInvoiceRecord sample;
  if (!profile.m_tempInvoices->Add(&sample, key.c_str())) return "";
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString today;
  LFormatDate(time(nullptr), today);
  // The fixed fields and the sample content go in first, then the totals are calculated, then the
  // record is committed. Printing uses stored totals, so they have to be in the record before it
  // is drawn.
  sample.SetString("Date", today.c_str());
  sample.SetString("Customer", "Sample Customer");
  sample.SetString("Address", "1 Sample Street\r\nSample Town");
  sample.SetString("ShippingAddress", "1 Sample Street\r\nSample Town");
  (void)FillSampleDocument(profile, options, sample);
  (void)CalculateInvoiceTotals(profile, sample);
  (void)sample.Commit();
  // The record stays in the in-memory store until the caller removes it under this key.
  return key;
}

// The sample invoice drawn with the template (null: the business's own style) on a 595 x 842 page,
// fitted into width x height.
void GalleryDrawSample(LProfile& profile, const char* invoiceNumber, const char* templateName, int width, int height,
                       LBitmap& out) {
  const LDocumentComposers* composers = LGetDocumentComposers();
  // At 72 dots per inch one pixel is one point, which makes 595 x 842 an A4 page.
  LBitmapPageDevice device(595, 842, 72);
  if (composers && composers->drawInvoiceSample) {
    LDocumentJob job;
    job.business = &profile;
    job.number = invoiceNumber;
    job.templateName = templateName;
    composers->drawInvoiceSample(&device, job);
  }
  // Cleared first, so out stays empty when no page was drawn. Only the first page is used. For a
  // 105 x 140 thumbnail the height decides: 140/842 is smaller than 105/595, giving about 99 x
  // 140.
  out.Clear();
  if (device.PageCount() > 0 && device.Page(0)) device.Page(0)->ResizeTo(out, width, height, true, 1);
}

}  // namespace

bool UpdateBusinessStyleFromTemplate(LProfile& profile) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  const std::string templates = TemplateGalleryTemplatesFolder();
  LTemplateRecord style;
  style.Get(misc, "InvoiceStyle");
  // A stored "Colors" count takes precedence; without it the highest numbered "Color" field stands
  // in. Zero or less means the style has no colours of its own.
  const int colours = style.HasField("Colors") ? style.GetInt("Colors", 0) : style.LastNumberedField("Color");
  if (colours <= 0) (void)LTemplateRecord::CopyDefaultTemplate(&style);
  // Read after the default copy above, since that copy can change the name that picks the branch
  // below.
  const std::string name = NameOf(style);
  bool saved = true;
  if (name != "custom") {
    LTemplateRecord found;
    if (!templates.empty() && FindTemplateByName(templates.c_str(), &found, name.c_str())) {
      ReplaceAllFields(&style, found);
    }
  } else if (!templates.empty()) {
    saved = CompleteCustomStyle(style, templates);
  }
  // Commit stands first so that the style is saved even when completing the shared "custom"
  // template failed; the other order would skip it.
  return style.Commit() && saved;
}

void LRunStyleUpdateOncePerUser() {
  LShortString done;
  (void)LGetSetting("UpdateFunctions", "TemplateUpdate", "", &done);
  // Without the shared templates there is nothing to follow yet; a later start does the update.
  if ((!done.IsEmpty() && done != "0") || TemplateGalleryTemplatesFolder().empty()) return;
  // The empty entry stands for the default business, which is opened with a null folder below.
  std::vector<std::string> folders = {""};
  std::vector<std::string> further;
  LListMultiBusFolders(further);
  folders.insert(folders.end(), further.begin(), further.end());
  bool all = true;
  for (const std::string& folder : folders) {
    LProfile profile;
    // A business that does not open is passed over without counting as a failed update, so it does
    // not hold back the setting.
    if (!profile.Open(folder.empty() ? nullptr : folder.c_str())) continue;
    if (!UpdateBusinessStyleFromTemplate(profile)) {
      LLogErrorFormat("Start-up: the document style of %s could not be updated", profile.DataFolder());
      all = false;
    }
  }
  // One failure keeps the setting unset, and the next start then updates every business again,
  // including those that succeeded now.
  if (all) (void)LSetCurrentUserSetting("UpdateFunctions", "TemplateUpdate", "1");
}

// ---- The gallery thread ----------------------------------------------------------------------------

LTemplateThumbnailThread::LTemplateThumbnailThread(const char* businessFolder) : m_folder(businessFolder) {}

// The thread must end here, while the slots, the count and the signal that Run uses still exist;
// the base destructor runs after they are destroyed.
LTemplateThumbnailThread::~LTemplateThumbnailThread() { StopAndWait(); }

// Destroys the old slots, so references from SlotAt do not outlive this call. A negative n gives
// no slots.
void LTemplateThumbnailThread::ResizeSlots(int n) {
  m_slots.clear();
  m_count = 0;
  for (int i = 0; i < std::max(n, 0); ++i) m_slots.push_back(std::make_unique<Slot>());
}

void LTemplateThumbnailThread::DrawThumbnail(const char* invoiceNumber, const char* templateName, const char* label) {
  // m_business is set only while Run has its context open; outside that, or with all slots used,
  // the call does nothing.
  if (m_count >= Capacity() || !m_business) return;
  Slot& slot = *m_slots[static_cast<size_t>(m_count)];
  GalleryDrawSample(*m_business, invoiceNumber, templateName, kThumbnailWidth, kThumbnailHeight, slot.bitmap);
  // The image object is made even when the bitmap is not valid, so a counted slot has an image
  // that may hold no picture.
  slot.image = std::make_unique<LGuiCocoaImage>();
  if (slot.bitmap.IsValid()) (void)slot.image->SetFromBitmap(slot.bitmap, true);
  slot.name = label ? label : "";
  ++m_count;
}

void LTemplateThumbnailThread::Run() {
  LProfile profile;
  const std::string templates = TemplateGalleryTemplatesFolder();
  std::vector<std::string> names;
  if (!templates.empty()) {
    for (LDataTableScan scan(templates.c_str()); scan.Record().IsBound(); scan.Next()) names.push_back(NameOf(scan.Record()));
  }
  // Two extra slots because "default" and "custom" are drawn even when the table lacks them.
  // Templates by those names are skipped below, so slots can stay unused: Default, custom, Blue
  // and Red give 6 slots but 4 drawings. Readers go by Count, not Capacity.
  ResizeSlots(static_cast<int>(names.size()) + 2);
  if (profile.Open(m_folder.c_str()) && profile.m_tempInvoices) {
    m_business = &profile;
    const std::string key = GalleryAddSampleInvoice(profile);
    std::vector<std::string> others;
    for (const std::string& name : names) {
      // The second test compares just the first six letters, so "Custom 2" is left out too.
      if (strcasecmp(name.c_str(), "default") == 0 || strncasecmp(name.c_str(), "custom", 6) == 0) continue;
      others.push_back(name);
    }
    // Stable, so names differing only in case keep their table order.
    std::stable_sort(others.begin(), others.end(),
                     [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    DrawThumbnail(key.c_str(), "default", "default");
    DrawThumbnail(key.c_str(), "custom", "custom");
    for (const std::string& name : others) {
      // Asked before each further template, so the loop can end between two drawings; the sample
      // is still removed afterwards.
      if (Idle()) break;
      DrawThumbnail(key.c_str(), name.c_str(), name.c_str());
    }
    if (!key.empty()) (void)profile.m_tempInvoices->Remove(key.c_str());
    // Reset before the local profile goes out of scope, so no pointer to it remains.
    m_business = nullptr;
  }
  // Set on every path, also when the business did not open, so a waiting reader is released and
  // then finds a count of 0.
  m_done.Set();
}

bool LDrawStyleSample(LProfile& profile, int width, int height, LBitmap& out) {
  // Emptied before the first check, so each early false return leaves out empty.
  out.ReleaseStorage();
  const LDocumentComposers* composers = LGetDocumentComposers();
  if (!composers || !composers->drawInvoiceSample) return false;
  const std::string key = GalleryAddSampleInvoice(profile);
  if (key.empty()) return false;
  GalleryDrawSample(profile, key.c_str(), nullptr, width, height, out);
  (void)profile.m_tempInvoices->Remove(key.c_str());
  return out.IsValid();
}
