#pragma once
// Document styles ("templates"): how printed documents look. A style is a record of the shared
// Templates table (found by its Name) or the business's own Misc record "InvoiceStyle";
// LTemplateRecord holds it with its colour list and its decoded placed images. Also here: the text
// styles read from a style, the room a page border takes, and the page type of a document job.
//
// Styles are read and changed here (colours, text styles, a copy of the default template); a
// changed style is saved by its holder (Commit), never here. Missing keys take their defaults; a
// damaged image file leaves the style without images.
//
// Thread rule: a style record belongs to the thread that loaded it (the drawing thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "graphics/bitmap.h"
#include "graphics/color.h"

class LProfile;

// One kind of document text: point size, weight (400 normal, 700 bold), face, italic, alignment
// (0 left, 1 right, 2 centre) and colour.
struct LDocumentTextStyle {
  int32_t size = 12;
  int32_t weight = 400;
  LShortString face;
  bool italic = false;
  int32_t align = 0;
  LRGBColor color;
};
using DocumentTextStyle = LDocumentTextStyle;

// An image placed on the page: position and size in inches, layer 1 (behind), 2 (last page) or 3
// (in front), and its pixels (opaque: images with alpha are laid over white when loaded).
struct LTemplateImage {
  LBitmap bitmap;
  double x = 0, y = 0, w = 0, h = 0;
  int32_t z = 0;
};

class LTemplateRecord : public LDataRecord {
 public:
  // Builds the colour list: Colors entries, or without that key the consecutive Color%dRed keys
  // (never more entries than the record has colour fields). A style without colours takes the
  // colours of the shared template named "default", in memory only.
  void LoadColors();
  // Loads the placed images: Image%d names a file of the Shared folder's Templates folder, read
  // only when it is a plain name (no folder part, not "." or "..") of a regular file; the count
  // Images is read no further than the record's Image%d fields. Any image that cannot be opened,
  // locked (3 s) or decoded leaves the style with no images at all.
  void LoadImages();
  // Moves and sizes the placed images (laid out for A4) for the paper of a page type: factors
  // paper width / 210 and height / 297; page type 0 and A4 types change nothing. A page type
  // without a paper leaves the images as they are.
  void ScaleImagesToPage(int pageType);

  // Colour n counted from 1; black for 0, a negative n or one past the list.
  LRGBColor GetColor(int n) const;
  // The same, and whether n was in the list.
  bool GetColorChecked(int n, LRGBColor* color) const;
  // Writes Color%dRed, Color%dGreen and Color%dBlue of colour n (from 1) as the high byte of each
  // component; nothing for n below 1. The colour list is not reloaded.
  void SetColor(int n, const LRGBColor& color);
  // Stores in key the index of the first colour of the list equal to color; when there is none,
  // writes color as number count + 1, stores that number in key and in Colors and reloads the
  // list. A list that stood in for a style without colours (the default template's) is written
  // into the style first, so the stored indices keep naming the colours shown.
  void FindColorOrAdd(const char* key, const LRGBColor& color);
  // Replaces all fields of record by copies of the shared template named "default" (the record is
  // then modified). False, record unchanged, when there is no such template.
  static bool CopyDefaultTemplate(LDataRecord* record);
  int ColorCount() const { return static_cast<int>(m_colors.size()); }
  const std::vector<std::unique_ptr<LTemplateImage>>& Images() const { return m_images; }
  double ScaleX() const { return m_scaleX; }
  double ScaleY() const { return m_scaleY; }

 private:
  void ReadColorsFrom(const LDataRecord& record);

  std::vector<LRGBColor> m_colors;
  std::vector<std::unique_ptr<LTemplateImage>> m_images;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
};

// Makes record's fields those of source: every live text field of source is set, and every field
// source lacks is deleted (so a save drops it from the file too). The record is then modified.
void ReplaceAllFields(LDataRecord* record, const LDataRecord& source);

// Loads into record the first template of the table folder whose Name (default "Default") equals
// name ignoring case; false (record as it was) when there is none.
[[nodiscard]] bool FindTemplateByName(const char* tableFolder, LTemplateRecord* record, const char* name);

// Loads the style a document job draws with: the shared template of templateName when it names
// one that exists, else the business's Misc record "InvoiceStyle" (an empty record when it has
// none); then its colours and images, scaled to the page type. The record is left unbound, so it
// can never be saved.
void LoadDocumentStyle(const LProfile& profile, const char* templateName, int pageType, LTemplateRecord* style);

// Text style readers: the keys of a kind (prefix + FontSize, FontWeight, FontFace, Italic, Color,
// and its alignment key: GlobalTextAlign, CompanyNameTextAlign, InvoiceTitleTextAlign,
// HeaderTextAlign, OtherTextAlign, TableHeadingTextAlign) with the kind's defaults, a size not above 0 read as 12, a weight outside 100..900 as
// 400 and an empty face as "Helvetica"; the table heading reader keeps its values as read.
void ReadGlobalTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
void ReadOtherTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
void ReadHeaderTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
void ReadInvoiceTitleTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
void ReadCompanyNameTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
void ReadTableHeadingTextStyle(LDocumentTextStyle* style, const LTemplateRecord& record);
// Text style writers: the kind's FontSize and FontWeight, FontFace, Italic ("1" or "0"), Color
// (FindColorOrAdd) and its alignment key (1 right, 2 centre, 0 for anything else).
void WriteGlobalTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record);
void WriteCompanyNameTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record);
void WriteInvoiceTitleTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record);
void WriteHeaderTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record);
void WriteOtherTextStyle(const LDocumentTextStyle& style, LTemplateRecord* record);
// The global style when UseGlobalTextAttributes is on, else the other-text style; without a style
// record 14 pt, weight 400, "Helvetica", upright, left, black.
void ReadBodyTextStyle(LDocumentTextStyle* style, const LTemplateRecord* record);
// The block's own reader unless UseGlobalTextAttributes is on (then the global style).
void ReadStyleOrGlobal(LDocumentTextStyle* style, const LTemplateRecord& record,
                       void (*reader)(LDocumentTextStyle*, const LTemplateRecord&));

// The inches a page border of the style's BorderStyle takes: 0.12 for styles 1 and 2, 0.22 for 3
// and 4, 0.24 for 5 to 7, just below 0.44 for 8 to 10, 0 for any other style or no record.
double GetBorderStyleWidth(const LTemplateRecord* record);

// The heading style a block draws in: GlobalHeaderStyle when UseGlobalHeaderStyle (default on),
// else the block's own key.
int GetHeadingStyle(const LTemplateRecord& record, const char* ownKey);
