#pragma once
// The Page Styles settings without a window: the business's document style (Misc "InvoiceStyle",
// which every page composer draws with) as a page of the settings table, so that the options
// sheet's Page Styles page and "quillmere -settings show|set pagestyles" read and write it alike.
//
// The style follows a template of the shared Templates table: choosing one ("template") copies it
// into the business's style at once; "default" puts the built-in default style back. Any other
// change makes the style the custom one: the first such change copies the style into the shared
// template "Custom" (made when missing) and names the style "custom", and from then on every
// change is written into both, so the custom template keeps what the user set.
//
// Fields, each a field of the style: the borders (framed page, or header and footer lines), the
// five text styles (global, invoice title, company name, heading, other text: face, size, bold,
// italic, colour as #RRGGBB, alignment), the block accents, the header block grid, the company logo
// link, the shading of every other item line, and the palette (color1 to color8). A face must be a
// font family the program can draw; a grid position takes only the blocks its row can hold.
//
// Thread safety: reentrant; the business context belongs to the calling thread.

#include <string>
#include <vector>

#include "business/context/operation_outcome.h"
#include "graphics/color.h"
#include "options/settings_pages.h"

class LProfile;

// The page's row of the settings table ("pagestyles"), and what the row is made of.
const LSettingsPageRow& LPageStylesSettingsPage();
inline constexpr int kLPageStylesFieldCount = 66;
extern const LSettingsField kLPageStylesFields[];
LOperationOutcome LCheckPageStylesPage(const LProfile& profile, const LSettingValues& shown, LSettingValues& values,
                                       LSettingsContext& context);

// The templates the style can follow: "default", "custom", then the shared table's other
// templates by name ignoring case.
std::vector<std::string> LPageStyleTemplateNames();

// Makes the business's style the template of that name at once (the built-in default for
// "default"); refused, nothing changed, when there is no template of that name.
LOperationOutcome LApplyPageStyleTemplate(LProfile& profile, const char* name);

// "" when face names a font family documents can be drawn in; otherwise the refusal's text.
std::string LCheckDocumentFontFace(const std::string& face);

// The faces the text attributes offer, null-terminated.
extern const char* const kLDocumentFontFaces[];

// Colours as the page's fields hold them: "#RRGGBB" of the components' high bytes; false when
// the text is no such colour.
std::string LColorFieldText(const LRGBColor& color);
bool LParseColorFieldText(const std::string& text, LRGBColor* color);

// The text styles of the page by their field prefix ("global", "title", "company", "heading",
// "text"), in the order of the page's buttons.
extern const char* const kLPageStyleTextParts[];
inline constexpr int kLPageStyleTextPartCount = 5;
