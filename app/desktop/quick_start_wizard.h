#pragma once
// The Quick Start wizard: the pages that set up a new business (business details, currency when
// none is known yet, the Canadian province, business type, chart of accounts with opening
// balances), each storing its answers through the quick start operations when it is left with
// Next or Finish. Back stores nothing; what a page stored stays when the wizard is cancelled.
//
// Main thread only.

#include <string>

#include "ui/window/link_mouse_handler.h"
#include "ui/window/wizard.h"

class LProfile;
class LCocoaView;

// Control ids of the pages.
enum : int {
  kQsWelcome = 34601, kQsIntro = 34604, kQsNameLabel = 34607, kQsName = 34606, kQsAddressLabel = 34609,
  kQsAddress = 34608, kQsContactLabel = 34611, kQsContact = 34610,
  kQsCurrencyIntro = 37601, kQsSymbolLabel = 37605, kQsSymbol = 37604, kQsCurrencyNameLabel = 37607,
  kQsCurrencyName = 37606,
  kQsProvinceLabel = 38602, kQsProvince = 38601,
  kQsTypeLabel = 36601, kQsProduct = 36605, kQsService = 36607, kQsTypeInfo = 36608, kQsServiceAndProduct = 36609,
  kQsTypeInfoCommand = 1001,
  kQsDefaultChart = 35602, kQsDefaultNote = 35604, kQsBalances = 35608, kQsBalancesNote = 35609,
  kQsCheckingLabel = 35613, kQsChecking = 35612, kQsCardLabel = 35615, kQsCard = 35614, kQsManualChart = 35617,
  kQsManualNote = 35619, kQsImportChart = 35620,
};

// A page of the wizard over one business; country is the locale's two-letter country code.
class LQuickStartPage : public LWizardPage {
 public:
  LQuickStartPage(LProfile& profile, const std::string& country, const char* helpTopic)
      : m_business(profile), m_country(country), m_helpTopic(helpTopic) {}
  void OnHelp() override;

 protected:
  // A refusal shown as a bubble tip at its control (an error box when it names none); false.
  bool Refused(int control, const std::string& message);
  std::string Text(int id);

  LProfile& m_business;
  std::string m_country;
  const char* m_helpTopic;
};

class LQuickStartBusinessPage : public LQuickStartPage {
 public:
  LQuickStartBusinessPage(LProfile& b, const std::string& c) : LQuickStartPage(b, c, "startwizard1") {}
  static LDialogTemplate Template();
  void OnCreate() override;
  void OnPageEnter() override;
  bool OnOK() override;
};

class LQuickStartCurrencyPage : public LQuickStartPage {
 public:
  LQuickStartCurrencyPage(LProfile& b, const std::string& c) : LQuickStartPage(b, c, "startup") {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
};

class LQuickStartProvincePage : public LQuickStartPage {
 public:
  LQuickStartProvincePage(LProfile& b, const std::string& c) : LQuickStartPage(b, c, "startwizardcountry") {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
};

class LQuickStartBusinessTypePage : public LQuickStartPage {
 public:
  LQuickStartBusinessTypePage(LProfile& b, const std::string& c) : LQuickStartPage(b, c, "startwizard3") {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
  void OnCommand(int command, int extraDetail) override;
  // Clicking the information icon, or moving onto it, shows what the choice changes.
  LLinkMouseHandler& InfoLink() { return m_infoLink; }

 private:
  LLinkMouseHandler m_infoLink;
};

class LQuickStartAccountsPage : public LQuickStartPage {
 public:
  LQuickStartAccountsPage(LProfile& b, const std::string& c) : LQuickStartPage(b, c, "startwizard2") {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
};

// The wizard with its pages in order: the currency page only while the business has no currency
// symbol, the province page only for the locale's country "CA".
class LQuickStartWizard : public LWizard {
 public:
  LQuickStartWizard(LProfile& profile, const std::string& country);
  // Runs it titled "Quillmere Quick Start Wizard"; true when it ended with Finish.
  bool Run(LCocoaView* ownerView);

  LQuickStartBusinessPage m_businessPage;
  LQuickStartCurrencyPage m_currencyPage;
  LQuickStartProvincePage m_provincePage;
  LQuickStartBusinessTypePage m_typePage;
  LQuickStartAccountsPage m_accountsPage;
};

// The runner the desktop installs (LSetQuickStartRunner): the wizard for the locale's country.
bool LRunQuickStartWizardPages(LProfile& profile, LCocoaView* ownerView);
