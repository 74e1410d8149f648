// Document styles: colours, placed images, text style readers and the border inset.

#include "output/template_style.h"


#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "graphics/image.h"
#include "graphics/paint_device.h"

namespace {

constexpr const char* kTemplatesTable = "Templates";

// Empty when there is no shared folder; callers test for that before they look up or join
// anything, since "/Templates" alone would name a folder at the root.
std::string TemplateStyleTemplatesFolder() {
  std::string folder = LGetSharedFolderCached();
  if (folder.empty()) return folder;
  return folder + "/" + kTemplatesTable;
}

// A plain file name: no folder part, not empty, "." or "..", no control bytes.
bool IsPlainFileName(const char* name) {
  if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; ++p) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter such as "é" are above
    // 127, would count as negative and so fail the test as control bytes.
    if (*p == '/' || static_cast<unsigned char>(*p) < 32) return false;
  }
  return true;
}

// Decodes an image file (a regular file only, share-locked for at most 3 s) into an opaque
// bitmap; false when it cannot be opened, locked or decoded.
bool DecodePlacedImage(const char* path, LBitmap& out) {
  LGuiJPG image;
  return image.LoadFile(path) && image.GetBitmap(out) && out.IsValid();
}

// The format must hold exactly one %d. Keys count from 1, so callers pass the number as stored,
// not a list index.
void NumberedKey(LShortString& out, const char* format, int n) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, format, n);
  out = buffer;
}

// A text kind's key prefix, its alignment key (the kinds whose prefix ends in "Text" do not repeat
// it: "HeaderTextAlign") and its defaults.
struct TextKind {
  const char* prefix;
  const char* alignKey;
  int size;
  int weight;
  const char* face;
};

constexpr TextKind kGlobal{"Global", "GlobalTextAlign", 12, 400, "Arial"};
constexpr TextKind kOther{"OtherText", "OtherTextAlign", 12, 400, "Arial"};
constexpr TextKind kHeader{"HeaderText", "HeaderTextAlign", 11, 700, "Arial"};
constexpr TextKind kTitle{"InvoiceTitle", "InvoiceTitleTextAlign", 13, 700, "Arial"};
constexpr TextKind kCompanyName{"CompanyName", "CompanyNameTextAlign", 13, 700, "Arial"};
constexpr TextKind kTableHeading{"TableHeadingText", "TableHeadingTextAlign", 12, 700, "Helvetica"};

// The Color key holds a number into the record's colour list, not a colour, so the list must be
// loaded before a text style is read. Without the key the number is 0, which GetColor answers with
// black.
void ReadKind(LDocumentTextStyle* style, const LTemplateRecord& record, const TextKind& kind, bool checked) {
  std::string p = kind.prefix;
  style->size = record.GetInt((p + "FontSize").c_str(), kind.size);
  style->weight = record.GetInt((p + "FontWeight").c_str(), kind.weight);
  record.GetString((p + "FontFace").c_str(), kind.face, style->face);
  style->italic = record.GetBool((p + "Italic").c_str(), false);
  style->color = record.GetColor(record.GetInt((p + "Color").c_str(), 0));
  int align = record.GetInt(kind.alignKey, 0);
  // Done before the unchecked exit, so the table heading too gets only 0, 1 or 2.
  style->align = (align == 1 || align == 2) ? align : 0;
  if (!checked) return;
  // These repairs do not go back to the kind's own defaults: header text without a size key is 11
  // points, but with a stored size of 0 it becomes 12.
  if (style->size <= 0) style->size = 12;
  if (style->weight < 100 || style->weight > 900) style->weight = 400;
  if (style->face.IsEmpty()) style->face = "Helvetica";
}

// The counterpart of ReadKind under the same keys. Writing the colour can lengthen the record's
// colour list, and the Color key receives the number of the entry, not its components.
void WriteKindTemplateStyle(const LDocumentTextStyle& style, LTemplateRecord* record, const TextKind& kind) {
  std::string p = kind.prefix;
  record->SetInt((p + "FontSize").c_str(), style.size);
  record->SetInt((p + "FontWeight").c_str(), style.weight);
  record->SetString((p + "FontFace").c_str(), style.face.c_str());
  record->SetString((p + "Italic").c_str(), style.italic ? "1" : "0");
  record->FindColorOrAdd((p + "Color").c_str(), style.color);
  record->SetInt(kind.alignKey, style.align == 1 || style.align == 2 ? style.align : 0);
}

// The component as the style stores it: its high byte.
int StoredComponent(uint16_t component) { return component >> 8; }

}  // namespace

// Rebuilds only the list in memory and changes no field. The source may be this record itself or
// another one whose colours are borrowed.
void LTemplateRecord::ReadColorsFrom(const LDataRecord& record) {
  m_colors.clear();
  int stored = record.LastNumberedField("Color");
  int count = 0;
  if (record.HasField("Colors")) {
    count = record.GetInt("Colors", 0);
    // Keeps a wrong count from sizing the list: Colors 5000 in a record whose last numbered colour
    // is 4 gives 4 entries.
    if (count > stored) count = stored;
  } else {
    LShortString key;
    // Without a count the first gap ends the list: red keys for 1, 2 and 4 give two colours.
    while (count < stored) {
      NumberedKey(key, "Color%dRed", count + 1);
      if (!record.HasField(key)) break;
      ++count;
    }
  }
  // A negative Colors value ends here too; cast to size_t in the resize it would become a huge
  // number.
  if (count <= 0) return;
  m_colors.resize(static_cast<size_t>(count));
  LShortString key;
  for (int n = 1; n <= count; ++n) {
    LRGBColor& c = m_colors[static_cast<size_t>(n - 1)];
    NumberedKey(key, "Color%dRed", n);
    // Keeps the low eight bits and moves them to the high byte of the 16-bit component: 255
    // becomes 0xFF00, and 300 becomes 44, then 0x2C00. A missing component counts as 0.
    c.red = static_cast<uint16_t>((record.GetInt(key, 0) & 0xFF) << 8);
    NumberedKey(key, "Color%dGreen", n);
    c.green = static_cast<uint16_t>((record.GetInt(key, 0) & 0xFF) << 8);
    NumberedKey(key, "Color%dBlue", n);
    c.blue = static_cast<uint16_t>((record.GetInt(key, 0) & 0xFF) << 8);
  }
}

void LTemplateRecord::LoadColors() {
  ReadColorsFrom(*this);
  if (!m_colors.empty()) return;
  // The default template's colours stand in, in memory only: the style itself is never saved.
  std::string folder = TemplateStyleTemplatesFolder();
  if (folder.empty()) return;
  LDataRecord found;
  if (!FindRecordByName(folder.c_str(), &found, "default")) return;
  // If the default template has no colours either, the list stays empty and GetColor answers black
  // for every number.
  ReadColorsFrom(found);
}

// The list is built afresh on each call, with positions as stored, so any page scaling has to be
// applied again afterwards.
void LTemplateRecord::LoadImages() {
  m_images.clear();
  int count = GetInt("Images", 0);
  int stored = LastNumberedField("Image");
  if (count > stored) count = stored;
  if (count <= 0) return;
  std::string folder = TemplateStyleTemplatesFolder();
  if (folder.empty()) return;
  LShortString key;
  LShortString name;
  for (int n = 1; n <= count; ++n) {
    NumberedKey(key, "Image%d", n);
    GetString(key, "", name);
    // An empty name ends the list but keeps the images loaded so far, unlike a bad name or a
    // failed decode, which drops them all.
    if (name.IsEmpty()) break;
    LShortString path;
    // The name comes from the record, so it is checked before it becomes part of a path:
    // "../logo.jpg" fails on its slash and is never opened.
    if (!IsPlainFileName(name) || !LJoinPathIfFits(path, folder.c_str(), name)) {
      m_images.clear();
      return;
    }
    auto image = std::make_unique<LTemplateImage>();
    if (!DecodePlacedImage(path, image->bitmap)) {
      m_images.clear();
      return;
    }
    NumberedKey(key, "Image%dx", n);
    image->x = GetDoubleOr(key, 0);
    NumberedKey(key, "Image%dy", n);
    image->y = GetDoubleOr(key, 0);
    NumberedKey(key, "Image%dw", n);
    image->w = GetDoubleOr(key, 0);
    NumberedKey(key, "Image%dh", n);
    image->h = GetDoubleOr(key, 0);
    NumberedKey(key, "Image%dz", n);
    image->z = GetInt(key, 0);
    m_images.push_back(std::move(image));
  }
}

// Multiplies the images in place, so it must run once per LoadImages; a second call would scale
// them again. On paper of 216 by 279 mm the factors are about 1.029 and 0.939, and an image at x
// 7, y 10 moves to about 7.2 and 9.39.
void LTemplateRecord::ScaleImagesToPage(int pageType) {
  if (pageType == 0) return;
  double width = 0;
  double height = 0;
  // Written as !(width > 0) rather than width <= 0 so that a NaN is turned away as well.
  if (!LGetPageTypePageSizeMm(pageType, &width, &height) || !(width > 0) || !(height > 0)) return;
  m_scaleX = width / 210.0;
  m_scaleY = height / 297.0;
  // 0x1p-52 is the spacing of doubles just above 1, so a factor that differs from 1 only by
  // rounding leaves the images exactly as loaded.
  if (std::fabs(m_scaleX - 1) <= 0x1p-52 && std::fabs(m_scaleY - 1) <= 0x1p-52) return;
  for (auto& image : m_images) {
    image->x *= m_scaleX;
    image->w *= m_scaleX;
    image->y *= m_scaleY;
    image->h *= m_scaleY;
  }
}

LRGBColor LTemplateRecord::GetColor(int n) const {
  if (n < 1 || n > ColorCount()) return LRGBColor();
  return m_colors[static_cast<size_t>(n - 1)];
}

// The colour is written in either case, so after false the caller holds black and not its earlier
// value.
bool LTemplateRecord::GetColorChecked(int n, LRGBColor* color) const {
  *color = GetColor(n);
  return n >= 1 && n <= ColorCount();
}

// Writes fields only, and leaves Colors alone: GetColor keeps answering from the old list until
// ReadColorsFrom runs, and a new number past Colors is not read until that count is raised.
void LTemplateRecord::SetColor(int n, const LRGBColor& color) {
  if (n < 1) return;
  LShortString key;
  NumberedKey(key, "Color%dRed", n);
  SetInt(key, StoredComponent(color.red));
  NumberedKey(key, "Color%dGreen", n);
  SetInt(key, StoredComponent(color.green));
  NumberedKey(key, "Color%dBlue", n);
  SetInt(key, StoredComponent(color.blue));
}

void LTemplateRecord::FindColorOrAdd(const char* key, const LRGBColor& color) {
  for (size_t i = 0; i < m_colors.size(); ++i) {
    const LRGBColor& c = m_colors[i];
    if (c.red == color.red && c.green == color.green && c.blue == color.blue) {
      // Stored numbers start at 1 because 0 stands for no entry, which GetColor shows as black.
      SetInt(key, static_cast<int>(i + 1));
      return;
    }
  }
  // A list that stands in for a style without colours of its own (the default template's) is
  // written into the style first, so that the indices stored here name what they named on screen.
  LTemplateRecord own;
  // Reads this record's own fields into a separate list. If that is empty while m_colors is not,
  // the colours on hand were borrowed by LoadColors. With three borrowed colours, those are
  // written as 1 to 3, the new one becomes 4, and both Colors and key receive 4.
  own.ReadColorsFrom(*this);
  if (own.ColorCount() == 0) {
    for (int n = 1; n <= ColorCount(); ++n) SetColor(n, m_colors[static_cast<size_t>(n - 1)]);
  }
  const int added = ColorCount() + 1;
  SetColor(added, color);
  // Must come before the reload: an older, smaller Colors would cut the new entry off the list.
  SetInt("Colors", added);
  SetInt(key, added);
  ReadColorsFrom(*this);
}

bool LTemplateRecord::CopyDefaultTemplate(LDataRecord* record) {
  std::string folder = TemplateStyleTemplatesFolder();
  LDataRecord found;
  if (folder.empty() || !FindRecordByName(folder.c_str(), &found, "default")) return false;
  ReplaceAllFields(record, found);
  return true;
}

void ReplaceAllFields(LDataRecord* record, const LDataRecord& source) {
  // Fields the source lacks are deleted, so that a save (which merges what is on disk) drops them.
  std::vector<std::string> gone;
  // Names are copied out first, so that no field is deleted while the chain is being walked.
  for (const LDataField* f = record->FirstField(); f; f = f->m_next) {
    if (f->IsLive() && !source.HasField(f->m_name)) gone.push_back(f->m_name);
  }
  for (const std::string& name : gone) record->DeleteField(name.c_str());
  for (const LDataField* f = source.FirstField(); f; f = f->m_next) {
    // Binary fields of the source are not copied.
    if (f->IsLive() && !f->m_binary) record->SetString(f->m_name, f->m_value.View());
  }
}

bool FindTemplateByName(const char* tableFolder, LTemplateRecord* record, const char* name) {
  LDataRecord found;
  // The search fills a local record, so the caller's record is reset only once a match is certain.
  if (!tableFolder || !FindRecordByName(tableFolder, &found, name)) return false;
  LShortString key = found.Key();
  record->Reset();
  if (LDataRecord::ReadFile(tableFolder, key, record)) return true;
  // The file went away between the scan and this read: take what the scan read.
  record->CopyFields(found);
  return true;
}

void LoadDocumentStyle(const LProfile& profile, const char* templateName, int pageType, LTemplateRecord* style) {
  bool found = false;
  if (templateName && *templateName) {
    std::string folder = TemplateStyleTemplatesFolder();
    found = !folder.empty() && FindTemplateByName(folder.c_str(), style, templateName);
  }
  if (!found) {
    style->Reset();
    (void)LReadMiscRecord(profile, "InvoiceStyle", *style);
  }
  // An empty record passes through these steps as well: it borrows the default template's colours
  // and gets no images. Scaling comes last because it works on the images already loaded.
  style->LoadColors();
  style->LoadImages();
  style->ScaleImagesToPage(pageType);
}

void ReadGlobalTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kGlobal, true);
}
void ReadOtherTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kOther, true);
}
void ReadHeaderTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kHeader, true);
}
void ReadInvoiceTitleTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kTitle, true);
}
void ReadCompanyNameTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kCompanyName, true);
}
void ReadTableHeadingTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record) {
  ReadKind(style, record, kTableHeading, false);
}

// The flag is off when its key is missing, so such a style uses the given reader. The reader must
// be one that takes its values from the same record.
void ReadStyleOrGlobal(LDocumentTextStyle* style, const LTemplateRecord& record,
                       void (*reader)(LDocumentTextStyle*, const LTemplateRecord&)) {
  if (record.GetBool("UseGlobalTextAttributes", false)) {
    ReadGlobalTextStyle(style, record);
  } else {
    reader(style, record);
  }
}

void ReadBodyTextStyle(LDocumentTextStyle* style, const LTemplateRecord* record) {
  if (!record) {
    *style = LDocumentTextStyle();
    style->size = 14;
    style->face = "Helvetica";
    return;
  }
  ReadStyleOrGlobal(style, *record, ReadOtherTextStyle);
}

void WriteGlobalTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record) { WriteKindTemplateStyle(style, record, kGlobal); }
void WriteCompanyNameTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record) {
  WriteKindTemplateStyle(style, record, kCompanyName);
}
void WriteInvoiceTitleTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record) {
  WriteKindTemplateStyle(style, record, kTitle);
}
void WriteHeaderTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record) { WriteKindTemplateStyle(style, record, kHeader); }
void WriteOtherTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record) { WriteKindTemplateStyle(style, record, kOther); }

double GetBorderStyleWidth(const LTemplateRecord* record) {
  if (!record) return 0;
  // A missing key reads as 0 and falls to the default case, so the style takes no border room.
  switch (record->GetInt("BorderStyle", 0)) {
    case 1:
    case 2:
      return 0.12;
    case 3:
    case 4:
      return 0.22;
    case 5:
    case 6:
    case 7:
      return 0.24;
    case 8:
    case 9:
    case 10:
      return 0.43999999999999995;
    default:
      return 0;
  }
}

int GetHeadingStyle(const LTemplateRecord& record, const char* ownKey) {
  // On when the key is missing, the reverse of UseGlobalTextAttributes: a style with neither key
  // shares its heading style but keeps separate text styles.
  if (record.GetBool("UseGlobalHeaderStyle", true)) return record.GetInt("GlobalHeaderStyle", 0);
  return record.GetInt(ownKey, 0);
}
