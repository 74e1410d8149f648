// The tax reset wizard: its one country page, with Canada's provinces, and its run.
#include <string>

#include "business/setup/quick_start.h"
#include "business/tax/business_text.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/string.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/layout/field_rows.h"
#include "ui/window/window_services.h"
#include "ui/window/wizard.h"
#include "windows/options/options_windows.h"

namespace {

// Runs a wizard of one page that asks for a country and, for Canada, a province, and hands both
// back as codes through the caller's strings. The page fills its lists when it is created and
// keeps the province list in step with the country through a change command. The strings are
// written only in OnOK, and they are the only result besides DoModal's answer.
enum : int { kCountryLabel = 39601, kCountry = 39600, kProvinceLabel = 39604, kProvince = 39603, kCountryChanged = 1000 };

class LQuickStartCountryPage : public LWizardPage {
 public:
  // Both pointers are borrowed and written without a null check, so they must stay valid until the
  // wizard has closed.
  LQuickStartCountryPage(std::string* country, std::string* region) : m_country(country), m_region(region) {}
  static LDialogTemplate Template() {
    return LFieldPageTemplate("Quick Start: Select Your Country", 456, 74, [](LWindow* w, int, int, bool) {
      LFieldLabel(w, kCountryLabel, "Select your country:");
      LCreateLayoutPullDown(w, kCountry);
      LFieldLabel(w, kProvinceLabel, "Select your province:");
      LCreateLayoutPullDown(w, kProvince);
      LLayOutFieldRows(w, {{kCountryLabel, kCountry}, {kProvinceLabel, kProvince}});
    });
  }
  void OnCreate() override {
    SetHelpTopic("startwizardcountry");
    size_t count = 0;
    const LCountryEntry* table = LCountryTable(&count);
    LShortString locale;
    LGetLocaleCountryCode(locale);
    // "Other" is added after the loop and so sits one past the table: with 5 countries they take
    // positions 0 to 4 and "Other" takes 5. A locale found in the table replaces this start value.
    int chosen = static_cast<int>(count);  // "Other"
    for (size_t i = 0; i < count; ++i) {
      LPullDownAddItem(this, kCountry, table[i].name);
      if (locale == table[i].code) chosen = static_cast<int>(i);
    }
    LPullDownAddItem(this, kCountry, "Other");
    LPullDownSelect(this, kCountry, chosen);
    for (int i = 0; i < kProvinceCount; ++i) LPullDownAddItem(this, kProvince, LProvinceName(i));
    LPullDownSetChangeCommand(this, kCountry, kCountryChanged);
    // Called once by hand to set the first state; the provinces must already be in the list,
    // because the rule selects one of them.
    ProvinceRule();
  }
  void OnCommand(int command, int extraDetail) override {
    if (command == kCountryChanged) return ProvinceRule();
    LWizardPage::OnCommand(command, extraDetail);
  }
  bool OnOK() override {
    *m_country = Code();
    *m_region = "";
    if (*m_country == "CA") {
      const int province = LPullDownGetSelection(this, kProvince);
      // The last entry stands for no province: with a count of 14, positions 0 to 12 give a code
      // and 13 leaves the region empty, as does no selection.
      if (province >= 0 && province + 1 < kProvinceCount) *m_region = LProvinceCode(province);
    }
    return true;
  }

 private:
  // Items were added in table order, so the list position is the table index; "Other" and no
  // selection both fall outside it and give an empty code.
  std::string Code() {
    size_t count = 0;
    const LCountryEntry* table = LCountryTable(&count);
    const int chosen = LPullDownGetSelection(this, kCountry);
    return chosen >= 0 && static_cast<size_t>(chosen) < count ? table[chosen].code : "";
  }
  // Canada's provinces are offered only for Canada.
  void ProvinceRule() {
    const bool canada = Code() == "CA";
    LEnableControl(this, kProvince, canada);
    LEnableControl(this, kProvinceLabel, canada);
    // Outside Canada the last entry is selected, the one OnOK stores no region for. Returning to
    // Canada selects the proposed province again, not the one picked before.
    LPullDownSelect(this, kProvince, canada ? LProposedProvinceIndex() : kProvinceCount - 1);
  }
  std::string* m_country;
  std::string* m_region;
};

}  // namespace

bool ShowTaxResetWizard(LProfile&, LCocoaView* ownerView, const char* title, std::string* country,
                        std::string* region) {
  LWizard wizard;
  // The wizard gets a pointer to this local page, which lives until DoModal has returned.
  LQuickStartCountryPage page(country, region);
  wizard.AddPage(&page, LQuickStartCountryPage::Template(), "Regional Setting", "Select your country", true);
  return wizard.DoModal(ownerView, title);
}
