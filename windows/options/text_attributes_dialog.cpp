// The Text Attributes dialog over one text part of the Page Styles page's values.
#include "windows/options/text_attributes_dialog.h"

#include <string>

#include "foundation/text/scanning.h"
#include "options/page_styles.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/color_swatch.h"
#include "ui/controls/controls.h"
#include "ui/controls/paint_controls.h"
#include "ui/layout/field_rows.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

// Edits the font, size, style, colour and alignment of one text part in a modal dialog, over
// setting values that belong to the caller. Run creates the window from a template whose Layout
// callback builds the controls, OnCreate fills them from the values, and OnOK writes them back.
// The font is checked before the first write, so a refused OK leaves every value as it was.
// Nothing is saved here beyond the caller's LSettingValues.
enum : int {
  kTextAttributesFaceLabel = 103,
  kTextAttributesSizeLabel = 105,
  kTextAttributesStyleLabel = 107,
  kTextAttributesColorLabel = 111,
  kTextAttributesAlignLabel = 114,
};

class LTextAttributesDialog : public LDialogBase {
 public:
  // The values are held by reference and must outlive the dialog, while the part's name is copied.
  LTextAttributesDialog(LSettingValues& values, const char* part) : m_values(values), m_part(part) {}

  bool Run(LWindow* owner) {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Text Attributes", 368, 290, &Layout, false);
    CreateFromTemplate(t);
    // Without an owner there is no window to place the dialog over, so it is centred.
    return RunModal(owner, owner ? kLPlaceOverOwner : kLPlaceCentred);
  }

  void OnCreate() override {
    SetHelpTopic("textattributes");
    LComboBoxSetText(this, kLTextAttributesFace, Value("face").c_str());
    // Normal, Smaller, Larger: the size field's own order.
    LPullDownSelect(this, kLTextAttributesSize, atoi(Value("size").c_str()));
    // Only the exact text "1" ticks a box; OnOK writes "1" or "0" to match.
    LCheckBoxSetState(this, kLTextAttributesBold, Value("bold") == "1");
    LCheckBoxSetState(this, kLTextAttributesItalic, Value("italic") == "1");
    LRGBColor color;
    // Colour text that cannot be parsed shows as the default colour, and OK then stores that
    // colour in its place.
    if (!LParseColorFieldText(Value("color"), &color)) color = LRGBColor();
    m_well.SetColor(color);
    const int align = atoi(Value("align").c_str());  // left, centre, right
    LRadioButtonSetState(this, kLTextAttributesLeft + align, true);
    LFocusControl(this, kLTextAttributesFace);
  }

  bool OnOK() override {
    std::string face = LComboBoxText(this, kLTextAttributesFace);
    // The answer is the refusal's own text, shown as the tip at the field; an empty one means the
    // face is accepted.
    const std::string refusal = LCheckDocumentFontFace(face);
    if (!refusal.empty()) {
      LShowBubbleTip(this, kLTextAttributesFace, refusal.c_str());
      LFocusControl(this, kLTextAttributesFace);
      return false;
    }
    // The check above sees the text as typed; spaces at its ends are dropped only for storing.
    Set("face", LTrimmed(face));
    const int size = LPullDownGetSelection(this, kLTextAttributesSize);
    // The position itself is stored, so "Larger", third in the list, becomes "2". A negative
    // position means no selection and keeps the old size.
    if (size >= 0) Set("size", std::to_string(size));
    Set("bold", LCheckBoxGetState(this, kLTextAttributesBold) ? "1" : "0");
    Set("italic", LCheckBoxGetState(this, kLTextAttributesItalic) ? "1" : "0");
    Set("color", LColorFieldText(m_well.Color()));
    // The alignment is stored as the distance from the Left button's id, so Right gives "2". This
    // and OnCreate need the ids of Left, Centre and Right to be consecutive and in that order.
    for (int i = 0; i < 3; ++i)
      if (LRadioButtonGetState(this, kLTextAttributesLeft + i)) Set("align", std::to_string(i));
    return true;
  }


 private:
  static void Layout(LWindow* w, int, int, bool withStandardButtons) {
    // The cast is unchecked: it holds because Run hands this function only to the template of its
    // own dialog.
    auto* dialog = static_cast<LTextAttributesDialog*>(w);
    LFieldLabel(w, kTextAttributesFaceLabel, "Font:");
    LCreateLayoutComboBox(w, kLTextAttributesFace);
    // The list of faces ends at a null entry, so it needs no count.
    for (int i = 0; kLDocumentFontFaces[i]; ++i) LComboBoxAddItem(w, kLTextAttributesFace, kLDocumentFontFaces[i]);
    LFieldLabel(w, kTextAttributesSizeLabel, "Size:");
    LCreateLayoutPullDown(w, kLTextAttributesSize);
    static const char* const kSizes[] = {"Normal", "Smaller", "Larger", nullptr};
    LPullDownAddItems(w, kLTextAttributesSize, kSizes);
    LFieldLabel(w, kTextAttributesStyleLabel, "Style:");
    LCreateLayoutCheckBox(w, kLTextAttributesBold, "Bold");
    LCreateLayoutCheckBox(w, kLTextAttributesItalic, "Italic");
    LFieldLabel(w, kTextAttributesColorLabel, "Color:");
    // The control paints through the dialog's own m_well, so the swatch has to be a member that
    // lasts as long as the window.
    LCreatePaintControl(w, kLTextAttributesColor, &dialog->m_well, {0, -300, 146, 34});
    LFieldLabel(w, kTextAttributesAlignLabel, "Alignment:");
    LStartRadioGroup(w);
    LCreateLayoutRadioButton(w, kLTextAttributesLeft, "Left");
    LCreateLayoutRadioButton(w, kLTextAttributesCentre, "Centre");
    LCreateLayoutRadioButton(w, kLTextAttributesRight, "Right");
    // A label of -1 marks a row without one of its own, so Italic comes under Bold beside the
    // single "Style:".
    LLayOutFieldRows(w, {{kTextAttributesFaceLabel, kLTextAttributesFace},
                         {kTextAttributesSizeLabel, kLTextAttributesSize},
                         {kTextAttributesStyleLabel, kLTextAttributesBold},
                         {-1, kLTextAttributesItalic},
                         {kTextAttributesColorLabel, kLTextAttributesColor, 1.6f},
                         {kTextAttributesAlignLabel, kLTextAttributesLeft},
                         {-1, kLTextAttributesCentre},
                         {-1, kLTextAttributesRight}});
    if (withStandardButtons) LCreateStandardButtons(w);
  }

  // Keys are the part and the attribute joined by a dot: part "title" with "face" reads
  // "title.face". Set builds them the same way, so both reach the same entry.
  std::string Value(const char* attribute) const { return m_values.Get((m_part + "." + attribute).c_str()); }
  void Set(const char* attribute, const std::string& value) { m_values.Set((m_part + "." + attribute).c_str(), value); }

  LSettingValues& m_values;
  std::string m_part;
  // Holds the colour picked while the dialog is open; it reaches the values only when OnOK reads
  // it.
  LColorSwatchButton m_well;
};

}  // namespace

bool ShowTextAttributesDialog(LWindow* owner, LSettingValues& values, const char* part) {
  LTextAttributesDialog dialog(values, part);
  return dialog.Run(owner);
}
