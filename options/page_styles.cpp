// The Page Styles settings. In this order: the style records (the business's, the shared custom
// template) and how a change reaches both; the reads and writes of each kind of field; the field
// table and the page's checks; applying a template.
#include "options/page_styles.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_lookup.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "graphics/font_config.h"
#include "output/template_style.h"

// Ends with nullptr, as do the choice lists below. LCheckDocumentFontFace does not consult this
// list: another family passes when LIsKnownFontFamily knows it.
const char* const kLDocumentFontFaces[] = {"Arial", "Times New Roman", "Helvetica", nullptr};
// Same order as kPageStyleTextParts, and the same words that begin the row names, such as
// "title.size". Reorder both together.
const char* const kLPageStyleTextParts[] = {"global", "title", "company", "heading", "text", nullptr};

namespace {

// One record holds the whole style. The reads, PageStyleChange and LApplyPageStyleTemplate must
// use the same key, or the page would show something other than what was saved.
constexpr const char* kPageStyleRecord = "InvoiceStyle";

// Returns "" when there is no shared folder. PageStyleBindCustom then fails, so changing a field
// fails too, while LPageStyleTemplateNames still offers its two fixed names.
std::string PageStyleTemplatesFolder() {
  const char* shared = LGetSharedFolderCached();
  if (!shared || !*shared) return "";
  return std::string(shared) + "/Templates";
}

// A style without a Name counts as "Default", so it does not follow the custom template. The
// comparison ignores case because the template is named "Custom" and the style "custom".
bool PageStyleIsCustomName(const LDataRecord& style) {
  LShortString name;
  style.GetString("Name", "Default", name);
  return strcasecmp(name.c_str(), "custom") == 0;
}

// The business's style as the composers read it, with its colours.
void PageStyleRead(const LProfile& profile, LTemplateRecord& style) {
  // The result of the read is ignored: with no stored style, the readers use the defaults they
  // pass for each field.
  style.Reset();
  (void)LReadMiscRecord(profile, kPageStyleRecord, style);
  // Comes after the read because the palette belongs to the record just read; GetColor and
  // ColorCount are used on it afterwards.
  style.LoadColors();
}

// Binds custom to the shared template "Custom" of the Templates folder (which must outlive the
// record), made (a copy of the shared "default" template named "Custom") when the table has none.
// False when the shared folder cannot be written.
bool PageStyleBindCustom(LTemplateRecord& custom, const std::string& folder) {
  // An empty path means no shared folder, so there is nowhere to keep the custom template.
  if (folder.empty()) return false;
  (void)LCreateFolderPath(folder.c_str());
  // The result of creating the folder is ignored and its existence decides, so a folder that was
  // already there passes.
  if (!LDirectoryExists(folder.c_str())) return false;
  LDataRecord found;
  if (FindRecordByName(folder.c_str(), &found, "Custom")) {
    LShortString key(found.Key());
    custom.Get(folder.c_str(), key.c_str());
    return true;
  }
  // No template of that name exists yet, so the record is bound to the fixed key "custom" and
  // filled below.
  custom.Get(folder.c_str(), "custom");
  LDataRecord model;
  // Without a "default" template in the table, the new record starts with no fields but its name.
  if (FindRecordByName(folder.c_str(), &model, "default")) ReplaceAllFields(&custom, model);
  // Must follow ReplaceAllFields, which also brings over the model's own Name; set earlier, it
  // would be overwritten with "default".
  custom.SetString("Name", "Custom");
  return true;
}

// Applies change to the business's style, and to the custom template while the style follows it.
// The first change of a style that follows another template makes it the custom one: the custom
// template becomes a copy of the style as it stands, named "Custom", and the style is named
// "custom" (as the gallery names it).
bool PageStyleChange(LProfile& profile, const std::function<void(LTemplateRecord&)>& change) {
  // Both bindings are made before change runs, so a business table or Templates folder that cannot
  // be opened ends the call with no field changed.
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LTemplateRecord style;
  style.Get(misc.c_str(), kPageStyleRecord);
  style.LoadColors();
  // Declared before custom so that it is destroyed after it; the record is bound to this path.
  const std::string folder = PageStyleTemplatesFolder();
  LTemplateRecord custom;
  if (!PageStyleBindCustom(custom, folder)) return false;
  // Runs on the first change after another template was applied. It overwrites whatever the custom
  // template held before, so earlier custom settings are replaced by the style as it stands now.
  if (!PageStyleIsCustomName(style)) {
    // A style without colours of its own draws with the default template's: they become its own.
    const bool borrowed = style.LastNumberedField("Color") == 0;
    // Setting a colour to itself looks idle, but it writes the borrowed colour into the record's
    // fields, so that ReplaceAllFields can carry it over to the custom template.
    for (int n = 1; borrowed && n <= style.ColorCount(); ++n) style.SetColor(n, style.GetColor(n));
    // Stores the palette's size beside the colours when the record has none, and leaves an
    // existing count alone.
    if (style.ColorCount() > 0 && !style.HasField("Colors")) style.SetInt("Colors", style.ColorCount());
    ReplaceAllFields(&custom, style);
    custom.SetString("Name", "Custom");
    // This name makes the next call skip the block, so later changes add to the custom template
    // instead of replacing it.
    style.SetString("Name", "custom");
  }
  // Loaded only now, because the block above may just have replaced all the fields the palette
  // comes from.
  custom.LoadColors();
  // The change runs once on each record and must not depend on running a single time. A colour may
  // get a different palette number in each, which is why the writers pass colours and not numbers.
  change(style);
  change(custom);
  // The business's style is committed first; if that fails, the custom template is not committed
  // and the caller gets false.
  return style.Commit() && custom.Commit();
}

// ---- Plain fields: a whole number (a choice's code, a flag) under the field's key ----------------

void PageStyleReadInt(const LProfile& profile, const LSettingsField& field, std::string& out) {
  LTemplateRecord style;
  PageStyleRead(profile, style);
  // The fallback applies when the style lacks the key: the "grid.middle.right" row gives "3", so
  // an untouched style shows Invoice Info there. A row with no fallback reads as 0.
  out = std::to_string(style.GetInt(field.key, atoi(field.fallback ? field.fallback : "0")));
}

// Choice and flag values arrive as number text, so "3" is stored as 3. Text that is no number
// would be stored as 0, since atoi reports no error.
bool PageStyleWriteInt(LProfile& profile, const LSettingsField& field, const std::string& value) {
  const int number = atoi(value.c_str());
  return PageStyleChange(profile, [&](LTemplateRecord& r) { r.SetInt(field.key, number); });
}

// "Header style appears above all text": ticked while HeaderBorderStyleInline is 0.
void PageStyleReadAbove(const LProfile& profile, const LSettingsField& field, std::string& out) {
  LTemplateRecord style;
  PageStyleRead(profile, style);
  out = style.GetInt(field.key, 0) == 0 ? "1" : "0";
}

// The stored flag is the reverse of the tick: "1" on the page is stored as "0", and any other
// value as "1". It must stay the mirror of PageStyleReadAbove.
bool PageStyleWriteAbove(LProfile& profile, const LSettingsField& field, const std::string& value) {
  return PageStyleChange(profile, [&](LTemplateRecord& r) { r.SetString(field.key, value == "1" ? "0" : "1"); });
}

// The borders' mode follows from the three border fields; the page's check writes those.
void PageStyleReadBorderMode(const LProfile& profile, const LSettingsField&, std::string& out) {
  LTemplateRecord style;
  PageStyleRead(profile, style);
  // The mode has no key of its own. A frame wins over lines: BorderStyle 3 with HeaderBorderStyle
  // 2 reads as "1", Framed page, and the lines count only when BorderStyle is 0.
  out = style.GetInt("BorderStyle", 0) != 0                                                    ? "1"
        : style.GetInt("HeaderBorderStyle", 0) != 0 || style.GetInt("FooterBorderStyle", 0) != 0 ? "2"
                                                                                                : "0";
}

// Reports success because there is nothing to store: the frame, header and footer rows write the
// fields the mode is worked out from.
bool PageStyleWriteNothing(LProfile&, const LSettingsField&, const std::string&) { return true; }

// ---- Text styles: field record = the style's key prefix, key = the attribute ------------------------

struct PageStyleTextPart {
  // Start of the attribute keys: "InvoiceTitle" gives InvoiceTitleFontFace, InvoiceTitleFontSize,
  // InvoiceTitleItalic and so on. It is also what a row's record member is matched with.
  const char* prefix;
  // Spelled out because it does not always follow from the prefix: HeaderText goes with
  // HeaderTextAlign, not HeaderTextTextAlign.
  const char* alignKey;
  // Fills a text style from the record, so the page shows what the style's own reader makes of
  // missing fields and not a second set of defaults.
  void (*read)(LDocumentTextStyle*, const LTemplateRecord&);
};

// The order matters: LApplyPageStyleTemplate takes each part's size and weight by its index here.
const PageStyleTextPart kPageStyleTextParts[] = {
    {"Global", "GlobalTextAlign", &ReadGlobalTextStyle},
    {"InvoiceTitle", "InvoiceTitleTextAlign", &ReadInvoiceTitleTextStyle},
    {"CompanyName", "CompanyNameTextAlign", &ReadCompanyNameTextStyle},
    {"HeaderText", "HeaderTextAlign", &ReadHeaderTextStyle},
    {"OtherText", "OtherTextAlign", &ReadOtherTextStyle},
};

// The match is exact, case included. An unknown prefix yields the Global part, so the reference is
// valid in every case, but a misspelt row would then edit the global text.
const PageStyleTextPart& PageStyleTextPartOf(const LSettingsField& field) {
  for (const PageStyleTextPart& part : kPageStyleTextParts)
    if (strcmp(part.prefix, field.record) == 0) return part;
  return kPageStyleTextParts[0];
}

// Sizes in the order of the choice: Normal, Smaller, Larger.
constexpr int kPageStyleSizes[] = {12, 11, 13};
// Alignments in the order of the choice: left, centre, right.
constexpr int kPageStyleAligns[] = {0, 2, 1};

// One reader serves all six attributes of a part; field.key picks the attribute. Whatever is not
// named in the chain is treated as the alignment, so a new attribute needs its own branch here and
// in PageStyleWriteText.
void PageStyleReadText(const LProfile& profile, const LSettingsField& field, std::string& out) {
  LTemplateRecord style;
  PageStyleRead(profile, style);
  LDocumentTextStyle text;
  PageStyleTextPartOf(field).read(&text, style);
  const std::string attribute = field.key;
  if (attribute == "face") {
    out = text.face.c_str();
  } else if (attribute == "size") {
    // Turns points back into the choice's index, the reverse of kPageStyleSizes. A size outside
    // the list, such as 14, shows as Normal, and stays 14 until this field is written.
    out = text.size == 11 ? "1" : text.size == 13 ? "2" : "0";
  } else if (attribute == "bold") {
    // Only 700 counts as bold; another weight, such as 600, shows as not bold.
    out = text.weight == 700 ? "1" : "0";
  } else if (attribute == "italic") {
    out = text.italic ? "1" : "0";
  } else if (attribute == "color") {
    out = LColorFieldText(text.color);
  } else {
    // Stored 2 is centre (choice 1) and stored 1 is right (choice 2), the swap that
    // kPageStyleAligns makes when writing.
    out = text.align == 2 ? "1" : text.align == 1 ? "2" : "0";
  }
}

bool PageStyleWriteText(LProfile& profile, const LSettingsField& field, const std::string& value) {
  const PageStyleTextPart& part = PageStyleTextPartOf(field);
  const std::string p = part.prefix, attribute = field.key;
  LRGBColor color;
  // Parsed before PageStyleChange is called, so a colour that cannot be read leaves both records
  // untouched.
  if (attribute == "color" && !LParseColorFieldText(value, &color)) return false;
  // Keeps the index inside the three-entry tables: "7" becomes 2. For a font name or a colour the
  // number is worked out but not used.
  const int index = std::clamp(atoi(value.c_str()), 0, 2);
  return PageStyleChange(profile, [&](LTemplateRecord& r) {
    if (attribute == "face") {
      r.SetString((p + "FontFace").c_str(), LTrimmed(value).c_str());
    } else if (attribute == "size") {
      r.SetInt((p + "FontSize").c_str(), kPageStyleSizes[index]);
    } else if (attribute == "bold") {
      r.SetInt((p + "FontWeight").c_str(), value == "1" ? 700 : 400);
    } else if (attribute == "italic") {
      r.SetString((p + "Italic").c_str(), value == "1" ? "1" : "0");
    } else if (attribute == "color") {
      // The field holds a palette number, not the colour itself. Each record looks the colour up
      // in its own palette and adds it when absent, so choosing a text colour can lengthen the
      // palette.
      r.FindColorOrAdd((p + "Color").c_str(), color);
    } else {
      // Uses the key from the table, not the prefix. Choice 1, Centre, is stored as 2.
      r.SetInt(part.alignKey, kPageStyleAligns[index]);
    }
  });
}

std::string PageStyleCheckFace(const LProfile&, const LSettingsField&, const std::string& value) {
  return LCheckDocumentFontFace(value);
}

std::string PageStyleCheckColor(const LProfile&, const LSettingsField&, const std::string& value) {
  LRGBColor color;
  // An empty value is refused as well, because the parser wants exactly six hexadecimal digits.
  return LParseColorFieldText(value, &color) ? "" : "Please give the colour as #RRGGBB, such as #1F4E79.";
}

// ---- The palette: field key = the colour's number ---------------------------------------------------

void PageStyleReadPalette(const LProfile& profile, const LSettingsField& field, std::string& out) {
  LTemplateRecord style;
  PageStyleRead(profile, style);
  const int n = atoi(field.key);
  // A number beyond the palette's end reads as empty; LCheckPageStylesPage relies on this to count
  // the colours the style has.
  out = n <= style.ColorCount() ? LColorFieldText(style.GetColor(n)) : "";
}

// The palette grows one colour at a time: the page's check refuses a gap.
std::string PageStyleCheckPalette(const LProfile& profile, const LSettingsField& field, const std::string& value) {
  // Colours are referred to by number, so taking one out would leave a text or an accent pointing
  // at nothing.
  if (LTrimmed(value).empty()) return "A colour of the palette cannot be removed; choose another colour instead.";
  return PageStyleCheckColor(profile, field, value);
}

bool PageStyleWritePalette(LProfile& profile, const LSettingsField& field, const std::string& value) {
  LRGBColor color;
  if (!LParseColorFieldText(value, &color)) return false;
  const int n = atoi(field.key);
  return PageStyleChange(profile, [&](LTemplateRecord& r) {
    r.SetColor(n, color);
    // The count grows only when the colour lies past the end: setting colour 5 of a four-colour
    // palette makes it 5, while recolouring number 2 leaves it at 4.
    if (n > r.ColorCount()) r.SetInt("Colors", n);
  });
}

// ---- The template ----------------------------------------------------------------------------------

void PageStyleReadTemplate(const LProfile& profile, const LSettingsField&, std::string& out) {
  // A plain record is enough here, as only the name is read and no colours are needed.
  LDataRecord style;
  (void)LReadMiscRecord(profile, kPageStyleRecord, style);
  LShortString name;
  style.GetString("Name", "Default", name);
  out = name.c_str();
}

// The names are gathered afresh on each check, so a template added to the shared folder meanwhile
// is accepted. Case and surrounding blanks do not matter.
std::string PageStyleCheckTemplate(const LProfile&, const LSettingsField&, const std::string& value) {
  const std::string name = LTrimmed(value);
  for (const std::string& known : LPageStyleTemplateNames())
    if (strcasecmp(known.c_str(), name.c_str()) == 0) return "";
  return "There is no template named \"" + name + "\".";
}

// Replaces the whole style, not one field. It therefore has to run before the other rows' writes,
// which would otherwise be lost.
bool PageStyleWriteTemplate(LProfile& profile, const LSettingsField&, const std::string& value) {
  return LApplyPageStyleTemplate(profile, LTrimmed(value).c_str()).IsSaved();
}

// ---- The grid: the blocks each position may hold ---------------------------------------------------

const char* const kPageStyleBlocks[] = {"None", "Invoice Title", "Company Info", "Invoice Info",
                                        "Logo", "Bill To",       "Ship To",      nullptr};

// The code is the index in kPageStyleBlocks, and field.minimum tells the row's kind rather than a
// lower limit. Bill To is 5: refused in a header row (5 > 4) and a middle row, accepted in the
// bottom row.
std::string PageStyleCheckBlock(const LProfile&, const LSettingsField& field, const std::string& value) {
  const int code = atoi(value.c_str());
  // The header row holds codes 0 to 4, the middle rows 0 and 2 to 4, the last row 0, 5 and 6.
  const bool header = field.minimum == 0, last = field.minimum == 2;
  const bool ok = header ? code <= 4 : last ? (code == 0 || code == 5 || code == 6) : (code != 1 && code <= 4);
  if (ok) return "";
  return header ? "The header row holds the title, company info, invoice info or logo."
         : last ? "The bottom row holds the bill-to or ship-to address."
                : "This row holds the company info, invoice info or logo.";
}

// ---- Accents -------------------------------------------------------------------------------------

const char* const kPageStyleAccents[] = {"None",
                                         "Color #1 behind block",
                                         "Color #2 behind block",
                                         "Border around block, color #1",
                                         "Border around block, color #2",
                                         "Lines over/under block, color #1",
                                         "Lines over/under block, color #2",
                                         "Lines over/under heading, color #1",
                                         "Lines over/under heading, color #2",
                                         "1 line left of block, color #1",
                                         "1 line left of block, color #2",
                                         nullptr};
// The items table heading offers just the first three accents. Its key, TableHeadingTextColor,
// holds this list's index and not a colour.
const char* const kPageStyleTableAccents[] = {"None", "Color #1 behind block", "Color #2 behind block", nullptr};

// field.minimum: 1 for the title and details lists (no heading lines), 2 for the remittance slip
// (borders and lines only).
std::string PageStyleCheckAccent(const LProfile&, const LSettingsField& field, const std::string& value) {
  const int code = atoi(value.c_str());
  // Codes 7 and 8 are the two "Lines over/under heading" entries of kPageStyleAccents.
  if (field.minimum == 1 && (code == 7 || code == 8)) return "This block has no heading to draw lines around.";
  // Leaves None, the two borders (3, 4) and the two block lines (5, 6). Code 9, one line at the
  // left, is refused here, though a row with rule 0 takes it.
  if (field.minimum == 2 && !(code == 0 || (code >= 3 && code <= 6)))
    return "The remittance slip takes a border or lines over and under it.";
  return "";
}

// ---- Borders -------------------------------------------------------------------------------------

const char* const kPageStyleBorderModes[] = {"None", "Framed page", "Header and footer lines", nullptr};
// The index is the code stored in BorderStyle, so entries may be added at the end, but moving one
// would change the look of styles already saved.
const char* const kPageStyleFrames[] = {"None",
                                        "1 thin line, color #1",
                                        "1 thin line, color #2",
                                        "1 thick line, color #1",
                                        "1 thick line, color #2",
                                        "2 thin lines, color #1",
                                        "2 thin lines, color #2",
                                        "2 thin lines, 2 colors",
                                        "Double line, color #1",
                                        "Double line, color #2",
                                        "Double line, 2 colors",
                                        nullptr};
// The header and footer lines differ only in their last item.
#define QM_PAGE_STYLE_LINES(last)                                                                               \
  {"None", "1 thin line, color #1", "1 thin line, color #2", "1 thick line, color #1", "1 thick line, color #2",  \
   "1 thick line, 2 colors", "2 thin lines, color #1", "2 thin lines, color #2", last, nullptr}
// The index is stored in HeaderBorderStyle, and likewise for the footer list; the shared macro
// keeps codes 0 to 7 meaning the same in both.
const char* const kPageStyleHeaderLines[] = QM_PAGE_STYLE_LINES("Thick line over thin line");
const char* const kPageStyleFooterLines[] = QM_PAGE_STYLE_LINES("Thin line over thick line");
#undef QM_PAGE_STYLE_LINES
// Must stay in step with kPageStyleSizes, which turns the index into points: Smaller is index 1,
// 11 points.
const char* const kPageStyleSizeChoices[] = {"Normal", "Smaller", "Larger", nullptr};
// Must stay in step with kPageStyleAligns, which turns the index into the stored code.
const char* const kPageStyleAlignChoices[] = {"Left", "Centre", "Right", nullptr};

// ---- The field table -----------------------------------------------------------------------------

#define QM_PAGE_STYLE_INT(fieldName, fieldLabel, fieldKind, styleKey, defaultText, controlId, choiceList)          \
  {.name = fieldName, .label = fieldLabel, .kind = fieldKind, .store = LSettingStore::kOwn, .key = styleKey,       \
   .fallback = defaultText, .control = controlId, .choices = choiceList, .read = &PageStyleReadInt,                 \
   .write = &PageStyleWriteInt}

// Makes the six rows of one text part. They share a control, the button, and the reader and
// writer; record names the part and key the attribute, so the key here is not the stored field's
// name.
#define QM_PAGE_STYLE_TEXT(part, prefix, partLabel, button)                                                        \
  {.name = part ".face", .label = partLabel " font", .store = LSettingStore::kOwn, .record = prefix, .key = "face", \
   .control = button, .check = &PageStyleCheckFace, .read = &PageStyleReadText, .write = &PageStyleWriteText},    \
  {.name = part ".size", .label = partLabel " size", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,   \
   .record = prefix, .key = "size", .control = button, .choices = kPageStyleSizeChoices,                          \
   .read = &PageStyleReadText, .write = &PageStyleWriteText},                                                      \
  {.name = part ".bold", .label = partLabel " bold", .kind = LSettingKind::kFlag, .store = LSettingStore::kOwn,     \
   .record = prefix, .key = "bold", .control = button, .read = &PageStyleReadText, .write = &PageStyleWriteText},  \
  {.name = part ".italic", .label = partLabel " italic", .kind = LSettingKind::kFlag,                              \
   .store = LSettingStore::kOwn, .record = prefix, .key = "italic", .control = button,                            \
   .read = &PageStyleReadText, .write = &PageStyleWriteText},                                                      \
  {.name = part ".color", .label = partLabel " colour", .store = LSettingStore::kOwn, .record = prefix,             \
   .key = "color", .control = button, .check = &PageStyleCheckColor, .read = &PageStyleReadText,                  \
   .write = &PageStyleWriteText},                                                                                  \
  {.name = part ".align", .label = partLabel " alignment", .kind = LSettingKind::kChoice,                          \
   .store = LSettingStore::kOwn, .record = prefix, .key = "align", .control = button,                             \
   .choices = kPageStyleAlignChoices, .read = &PageStyleReadText, .write = &PageStyleWriteText}

// row goes into minimum for PageStyleCheckBlock: 0 for the header row, 1 for the second and third
// rows, 2 for the bottom row.
#define QM_PAGE_STYLE_BLOCK(fieldName, fieldLabel, styleKey, defaultText, controlId, row)                          \
  {.name = fieldName, .label = fieldLabel, .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,            \
   .key = styleKey, .fallback = defaultText, .control = controlId, .choices = kPageStyleBlocks, .minimum = row,    \
   .check = &PageStyleCheckBlock, .read = &PageStyleReadInt, .write = &PageStyleWriteInt}

// rule goes into minimum for PageStyleCheckAccent, where 0 means that every accent of the list may
// be chosen.
#define QM_PAGE_STYLE_ACCENT(fieldName, fieldLabel, styleKey, controlId, list, rule)                              \
  {.name = fieldName, .label = fieldLabel, .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,            \
   .key = styleKey, .fallback = "0", .control = controlId, .choices = list, .minimum = rule,                      \
   .check = &PageStyleCheckAccent, .read = &PageStyleReadInt, .write = &PageStyleWriteInt}

// n must be a plain digit, as it is also turned into text: 3 gives the name "color3", the key "3"
// and the control 10073.
#define QM_PAGE_STYLE_COLOR(n)                                                                                     \
  {.name = "color" #n, .label = "Color #" #n, .store = LSettingStore::kOwn, .key = #n, .control = 10070 + n,        \
   .check = &PageStyleCheckPalette, .read = &PageStyleReadPalette, .write = &PageStyleWritePalette}

}  // namespace

// The template comes first: a save that also changes other fields applies it, then changes it.
const LSettingsField kLPageStylesFields[] = {
    {.name = "template", .label = "Template", .store = LSettingStore::kOwn, .control = 10002,
     .check = &PageStyleCheckTemplate, .read = &PageStyleReadTemplate, .write = &PageStyleWriteTemplate},
    {.name = "border", .label = "Borders", .kind = LSettingKind::kChoice, .store = LSettingStore::kOwn,
     .control = 10013, .choices = kPageStyleBorderModes, .read = &PageStyleReadBorderMode,
     .write = &PageStyleWriteNothing, .radios = true},
    QM_PAGE_STYLE_INT("frame", "Framed page", LSettingKind::kChoice, "BorderStyle", "0", 10015, kPageStyleFrames),
    QM_PAGE_STYLE_INT("header", "Header", LSettingKind::kChoice, "HeaderBorderStyle", "0", 10018,
                      kPageStyleHeaderLines),
    {.name = "headerabove", .label = "Header style appears above all text", .kind = LSettingKind::kFlag,
     .store = LSettingStore::kOwn, .key = "HeaderBorderStyleInline", .control = 10021, .read = &PageStyleReadAbove,
     .write = &PageStyleWriteAbove},
    QM_PAGE_STYLE_INT("footer", "Footer", LSettingKind::kChoice, "FooterBorderStyle", "0", 10022,
                      kPageStyleFooterLines),
    QM_PAGE_STYLE_INT("globaltext", "Use global text attributes", LSettingKind::kFlag, "UseGlobalTextAttributes", "0",
                      10025, nullptr),
    QM_PAGE_STYLE_TEXT("global", "Global", "Global text", 10026),
    QM_PAGE_STYLE_TEXT("title", "InvoiceTitle", "Invoice title", 10028),
    QM_PAGE_STYLE_TEXT("company", "CompanyName", "Company name", 10029),
    QM_PAGE_STYLE_TEXT("heading", "HeaderText", "Heading text", 10030),
    QM_PAGE_STYLE_TEXT("text", "OtherText", "All other text", 10031),
    QM_PAGE_STYLE_INT("globalaccents", "Use global text block accents", LSettingKind::kFlag, "UseGlobalHeaderStyle",
                      "1", 10034, nullptr),
    QM_PAGE_STYLE_ACCENT("accent", "Accent of all blocks", "GlobalHeaderStyle", 10035, kPageStyleAccents, 0),
    QM_PAGE_STYLE_ACCENT("accent.title", "Invoice Title", "InvoiceTitleHeaderStyle", 10038, kPageStyleAccents, 1),
    QM_PAGE_STYLE_ACCENT("accent.details", "Invoice Details", "InvoiceDetailsHeaderStyle", 10040, kPageStyleAccents,
                         1),
    QM_PAGE_STYLE_ACCENT("accent.company", "Company Info", "CompanyInfoHeaderStyle", 10042, kPageStyleAccents, 0),
    QM_PAGE_STYLE_ACCENT("accent.billto", "Bill To and Ship To", "BillToShipToHeaderStyle", 10044, kPageStyleAccents,
                         0),
    QM_PAGE_STYLE_ACCENT("accent.tableheading", "Item Table Heading", "TableHeadingTextColor", 10046,
                         kPageStyleTableAccents, 0),
    QM_PAGE_STYLE_ACCENT("accent.remittance", "Remittance Slip", "RemittanceSlipHeaderStyle", 10048,
                         kPageStyleAccents, 2),
    QM_PAGE_STYLE_INT("logowithcompany", "Link Company Logo to Company Info text block", LSettingKind::kFlag,
                      "CompanyInfoIncludesLogo", "1", 10050, nullptr),
    QM_PAGE_STYLE_BLOCK("grid.header.left", "Header row, left", "TextBlockLeftHeader", "0", 10056, 0),
    QM_PAGE_STYLE_BLOCK("grid.header.middle", "Header row, middle", "TextBlockMiddleHeader", "0", 10057, 0),
    QM_PAGE_STYLE_BLOCK("grid.header.right", "Header row, right", "TextBlockRightHeader", "1", 10058, 0),
    QM_PAGE_STYLE_BLOCK("grid.top.left", "Second row, left", "TextBlockTopLeft", "0", 10060, 1),
    QM_PAGE_STYLE_BLOCK("grid.top.middle", "Second row, middle", "TextBlockTopMiddle", "0", 10061, 1),
    QM_PAGE_STYLE_BLOCK("grid.top.right", "Second row, right", "TextBlockTopRight", "0", 10062, 1),
    QM_PAGE_STYLE_BLOCK("grid.middle.left", "Third row, left", "TextBlockMiddleLeft", "2", 10064, 1),
    QM_PAGE_STYLE_BLOCK("grid.middle.middle", "Third row, middle", "TextBlockCenter", "0", 10065, 1),
    QM_PAGE_STYLE_BLOCK("grid.middle.right", "Third row, right", "TextBlockMiddleRight", "3", 10066, 1),
    QM_PAGE_STYLE_BLOCK("grid.bottom.left", "Bottom row, left", "TextBlockBottomLeft", "5", 10068, 2),
    QM_PAGE_STYLE_BLOCK("grid.bottom.right", "Bottom row, right", "TextBlockBottomRight", "6", 10069, 2),
    QM_PAGE_STYLE_INT("shade", "Shade every other line on the items list", LSettingKind::kFlag, "ShadeAlternateLines",
                      "0", 10080, nullptr),
    QM_PAGE_STYLE_COLOR(1),
    QM_PAGE_STYLE_COLOR(2),
    QM_PAGE_STYLE_COLOR(3),
    QM_PAGE_STYLE_COLOR(4),
    QM_PAGE_STYLE_COLOR(5),
    QM_PAGE_STYLE_COLOR(6),
    QM_PAGE_STYLE_COLOR(7),
    QM_PAGE_STYLE_COLOR(8),
};
// Stops the build when a row is added or removed without changing the declared count.
static_assert(sizeof kLPageStylesFields / sizeof kLPageStylesFields[0] == kLPageStylesFieldCount);

#undef QM_PAGE_STYLE_INT
#undef QM_PAGE_STYLE_TEXT
#undef QM_PAGE_STYLE_BLOCK
#undef QM_PAGE_STYLE_ACCENT
#undef QM_PAGE_STYLE_COLOR

namespace {

// Compares the submitted text with the text shown, so it also sees values that the page's check
// itself has set by then.
bool PageStyleAnyChanged(const LSettingValues& shown, const LSettingValues& values,
                         std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (values.Get(name) != shown.Get(name)) return true;
  return false;
}

}  // namespace

// What the borders' and accents' modes leave out is put back to none, as the page shows it: only
// when the user changed that group, so that opening and saving the page changes nothing.
LOperationOutcome LCheckPageStylesPage(const LProfile&, const LSettingValues& shown, LSettingValues& values,
                                       LSettingsContext&) {
  // Trimmed first, so that a stray blank does not make an unchanged template look like a new
  // choice.
  values.Set("template", LTrimmed(values.Get("template")));
  // A line or an accent chosen without its mode chooses the mode too.
  const auto changed = [&](const char* name) { return values.Get(name) != shown.Get(name); };
  // A mode the user picked is respected; it is only worked out when left alone. With the mode at
  // None, setting the header to "3" makes it "2"; setting a frame to "0" does not alter it.
  if (!changed("border")) {
    if (changed("frame") && values.Get("frame") != "0") values.Set("border", "1");
    // Comes second, so when both a frame and a line were chosen the lines win, and the frame is
    // cleared further down.
    if ((changed("header") && values.Get("header") != "0") || (changed("footer") && values.Get("footer") != "0"))
      values.Set("border", "2");
  }
  static const char* const kBlockAccents[] = {"accent.title",   "accent.details",      "accent.company",
                                              "accent.billto",  "accent.tableheading", "accent.remittance"};
  // The same idea for accents: changing the common accent turns the global switch on, changing a
  // block's turns it off. The blocks are looked at last, so they win when both changed.
  if (!changed("globalaccents")) {
    if (changed("accent")) values.Set("globalaccents", "1");
    for (const char* name : kBlockAccents)
      if (changed(name)) values.Set("globalaccents", "0");
  }
  // Counts the filled colours from 1 up to the first empty one as the page showed them, which is
  // the length of the palette before this save.
  int colours = 0;
  while (colours < 8 && !shown.Get(("color" + std::to_string(colours + 1)).c_str()).empty()) ++colours;
  for (int n = colours + 1; n <= 8; ++n) {
    const std::string name = "color" + std::to_string(n);
    if (values.Get(name.c_str()).empty()) continue;
    // With two colours, filling 3 and 5 raises the count to 3 at n = 3, skips the empty 4, and at
    // n = 5 refuses with "The style has 3 colours: set colour 4 first."
    if (n > colours + 1) {
      // The row is looked up for its control and name, so that the refusal points at the colour
      // that was filled too early.
      const LSettingsField* field = LFindSettingsField(LPageStylesSettingsPage(), name.c_str());
      return LOperationOutcome::Refused(field->control, field->name,
                                        ("The style has " + std::to_string(colours) + " colours: set colour " +
                                         std::to_string(colours + 1) + " first.")
                                            .c_str());
    }
    // A colour accepted in this save counts at once, so several may be added together as long as
    // they follow on.
    colours = n;
  }
  // Must come after the mode is worked out above; before that, a line chosen without its mode
  // would be cleared again here.
  if (PageStyleAnyChanged(shown, values, {"border", "frame", "header", "footer", "headerabove"})) {
    const std::string mode = values.Get("border");
    if (mode != "1") values.Set("frame", "0");
    if (mode != "2") {
      values.Set("header", "0");
      values.Set("footer", "0");
      // Ticked is the resting state: it is stored as HeaderBorderStyleInline 0, the value the
      // default template also uses.
      values.Set("headerabove", "1");
    }
  }
  if (PageStyleAnyChanged(shown, values,
                          {"globalaccents", "accent", "accent.title", "accent.details", "accent.company",
                           "accent.billto", "accent.tableheading", "accent.remittance"})) {
    if (values.Get("globalaccents") == "1") {
      // Only one side of the switch keeps its values, so accents hidden by the global setting do
      // not come back when it is turned off later.
      for (const char* name : kBlockAccents) values.Set(name, "0");
    } else {
      values.Set("accent", "0");
    }
  }
  return LOperationOutcome::Saved();
}

// The result is dereferenced at once, so the settings pages must contain a row named "pagestyles".
const LSettingsPageRow& LPageStylesSettingsPage() { return *LFindSettingsPage("pagestyles"); }

std::vector<std::string> LPageStyleTemplateNames() {
  // These two are offered even without a shared folder, and they stay ahead of the sorted names.
  std::vector<std::string> names = {"default", "custom"};
  const std::string folder = PageStyleTemplatesFolder();
  std::vector<std::string> others;
  if (!folder.empty() && LDirectoryExists(folder.c_str())) {
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      LShortString name;
      scan.Record().GetString("Name", "Default", name);
      // Already at the head of the list. A template without a Name reads as "Default" and is left
      // out here too.
      if (strcasecmp(name.c_str(), "default") == 0 || strcasecmp(name.c_str(), "custom") == 0) continue;
      others.emplace_back(name.c_str());
    }
  }
  // Sorted without regard to case; names that differ only in case keep their order in the table.
  std::stable_sort(others.begin(), others.end(),
                   [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  names.insert(names.end(), others.begin(), others.end());
  return names;
}

LOperationOutcome LApplyPageStyleTemplate(LProfile& profile, const char* name) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return LOperationOutcome::Failed("The business's folder cannot be written.");
  // Opened before the style is touched and committed after it. The refusal for an unknown template
  // returns without committing it.
  LRecordStoreStep step;
  LTemplateRecord style;
  style.Get(misc.c_str(), kPageStyleRecord);
  // The default is built from the values below and not read from the shared folder, so it can be
  // applied when that folder is missing.
  if (strcasecmp(name, "default") == 0) {
    // The built-in default: two black colours, no borders, Helvetica in the default sizes, no
    // accents, the standard grid.
    style.LoadColors();
    style.SetColor(1, LRGBColor());
    style.SetColor(2, LRGBColor());
    // Raises the count to two but does not lower it: a style with four colours keeps numbers 3 and
    // 4 and only has 1 and 2 turned black.
    if (style.GetInt("Colors", 0) < 2) style.SetInt("Colors", 2);
    for (const char* key : {"BorderStyle", "HeaderBorderStyle", "FooterBorderStyle", "HeaderBorderStyleInline",
                            "UseGlobalTextAttributes", "GlobalHeaderStyle", "InvoiceTitleHeaderStyle",
                            "InvoiceDetailsHeaderStyle", "CompanyInfoHeaderStyle", "BillToShipToHeaderStyle",
                            "TableHeadingTextColor", "RemittanceSlipHeaderStyle", "ShadeAlternateLines"})
      style.SetInt(key, 0);
    // The global switch is on while GlobalHeaderStyle was just set to 0, which together give no
    // accent on any block.
    style.SetInt("UseGlobalHeaderStyle", 1);
    style.SetInt("CompanyInfoIncludesLogo", 1);
    // Matched by index with kPageStyleTextParts: the invoice title gets 13 and bold 700, the
    // headings 11 and 700, all other text 12 and 400.
    static const int kSizes[] = {13, 13, 13, 11, 12}, kWeights[] = {400, 700, 700, 700, 400};
    for (int i = 0; i < kLPageStyleTextPartCount; ++i) {
      const std::string p = kPageStyleTextParts[i].prefix;
      style.SetInt((p + "FontSize").c_str(), kSizes[i]);
      style.SetInt((p + "FontWeight").c_str(), kWeights[i]);
      style.SetString((p + "FontFace").c_str(), "Helvetica");
      style.SetString((p + "Italic").c_str(), "0");
      // A palette number, so each part draws with colour 1, set to black above.
      style.SetInt((p + "Color").c_str(), 1);
      style.SetInt(kPageStyleTextParts[i].alignKey, 0);
    }
    static const char* const kGrid[] = {"TextBlockLeftHeader", "TextBlockMiddleHeader", "TextBlockRightHeader",
                                        "TextBlockTopLeft",    "TextBlockTopMiddle",    "TextBlockTopRight",
                                        "TextBlockMiddleLeft", "TextBlockCenter",       "TextBlockMiddleRight",
                                        "TextBlockBottomLeft", "TextBlockBottomRight"};
    // Matched by index with kGrid. The title (1) goes to the header's right, company info (2) and
    // invoice info (3) to the third row's sides, the addresses (5, 6) to the bottom; the grid
    // rows' fallbacks in the field table say the same.
    static const int kGridCodes[] = {0, 0, 1, 0, 0, 0, 2, 0, 3, 5, 6};
    for (int i = 0; i < 11; ++i) style.SetInt(kGrid[i], kGridCodes[i]);
    // With this name the style no longer follows the custom template, so the next change of a
    // field makes a fresh custom copy.
    style.SetString("Name", "default");
  } else {
    const std::string folder = PageStyleTemplatesFolder();
    LTemplateRecord found;
    if (folder.empty() || !FindTemplateByName(folder.c_str(), &found, name))
      return LOperationOutcome::Refused(10002, "template",
                                        (std::string("There is no template named \"") + name + "\".").c_str());
    // Brings over the template's Name as well. Applying "custom" thus makes later changes go to
    // both records again.
    ReplaceAllFields(&style, found);
  }
  // The step is committed only after the record's own commit succeeded.
  if (!style.Commit() || !step.Commit())
    return LOperationOutcome::Failed("The document style could not be saved: the business's folder cannot be written.");
  return LOperationOutcome::Saved();
}

std::string LCheckDocumentFontFace(const std::string& face) {
  const std::string name = LTrimmed(face);
  if (name.empty()) return "Please choose a font.";
  // Read as unsigned char so that the bytes of accented letters in UTF-8, 0x80 and up, are not
  // negative and taken for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return "The font name may not hold control characters.";
  // Asks about the fonts of this computer, so a name accepted on one machine may be refused on
  // another.
  if (!LIsKnownFontFamily(name.c_str()))
    return "There is no font named \"" + name + "\" on this computer. Please choose one of the listed fonts.";
  return "";
}

std::string LColorFieldText(const LRGBColor& color) {
  // Exactly "#", six digits and the closing zero.
  char text[8];
  // Keeps each channel's high byte: a red of 0x1F1F prints as 1F.
  snprintf(text, sizeof text, "#%02X%02X%02X", color.red >> 8, color.green >> 8, color.blue >> 8);
  return text;
}

// Accepts the text with or without "#", in either case. On false, *color is left as it was.
bool LParseColorFieldText(const std::string& text, LRGBColor* color) {
  std::string t = LTrimmed(text);
  if (!t.empty() && t[0] == '#') t.erase(0, 1);
  // Checked before strtol, which by itself would also take a sign, a "0x" prefix or trailing text.
  if (t.size() != 6 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  // "1F4E79" becomes 0x1F4E79: shifted by 16 it gives 1F; shifted by 8 it gives 0x1F4E, of which
  // the cast keeps 4E; the last cast keeps 79.
  const long value = strtol(t.c_str(), nullptr, 16);
  *color = LMakeRGBColor(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                         static_cast<uint8_t>(value));
  return true;
}
