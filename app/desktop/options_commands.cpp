// Settings... and Invoice Settings...: the options sheet and what the main window re-reads after it.
#include "app/desktop/options_commands.h"

#include "app/desktop/businesses.h"
#include "app/desktop/command_dispatcher.h"
#include "app/desktop/main_dialog.h"
#include "business/context/profile.h"
#include "contacts/item_sync.h"
#include "options/settings_pages.h"
#include "ui/item_lines/item_lines_business.h"
#include "windows/ledger/account_list_window.h"
#include "windows/ledger/linked_accounts_dialog.h"
#include "windows/options/options_sheet.h"
#include "windows/options/page_styles_page.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/invoice_window.h"

namespace {

// The stock server's connection as the Inventory page stores it; the key is compared and forgotten.
std::string StockConnection(const LProfile& profile) {
  LSettingValues values;
  LReadSettingsPage(profile, *LFindSettingsPage("inventory"), values);
  LItemSyncSettings settings;
  LReadItemSyncSettings(profile, settings);
  // The fields are joined into one string so that a single comparison sees a change in any of
  // them. A new key alone, with the same server and port, is enough to make the strings differ.
  std::string connection = values.Get("sync") + "|" + settings.key.c_str() + "|" + values.Get("server") + "|" +
                           values.Get("port") + "|" + values.Get("location");
  settings.key.Clear();
  return connection;
}

void ActOptions(MainDialog& w, int) {
  // The connection and the folder are noted before the sheet opens, because the sheet can change
  // both and the decisions below compare old with new.
  const std::string connection = StockConnection(w.Business());
  const std::string folder = w.Business().DataFolder();
  (void)ShowOptionsSheet(w.Business(), w.m_view, kOptionsBusiness);
  // Done ahead of the branch so that both ways out work with the settings as the sheet left them.
  w.Business().LoadRegionalSettings();
  // The sheet's Multiple Businesses dialog may have opened another business.
  if (folder != w.Business().DataFolder()) {
    // With another business open, comparing stock connections would set one business against
    // another, so that test is passed over and the whole window is brought up to date instead.
    w.RefreshCombinedTaxRates();
    w.ShowChangedBusiness();
    return;
  }
  // A sheet closed without a change to the connection leaves the synchronisation undisturbed.
  if (StockConnection(w.Business()) != connection) w.RestartItemSync();
  w.RefreshCombinedTaxRates();
  w.RefreshToDoList();
}

// These small functions turn the openers' order of arguments, profile then owner, into the order
// the windows take.
void OpenChartOfAccounts(LProfile& profile, LWindow* owner) { ShowChartOfAccounts(owner, profile); }
void OpenLinkedAccounts(LProfile& profile, LWindow* owner) { (void)ShowLinkedAccountsDialog(owner, profile); }

void RunOptionsMultipleBusinesses(LProfile& profile, LCocoaView* ownerView) {
  (void)RunMultipleBusinessDialog(ownerView, profile);
}

// The owner may be null; the sheet then gets a null view. The other openers that show the sheet do
// the same.
void OpenInvoiceSettings(LProfile& profile, LWindow* owner) {
  (void)ShowOptionsSheet(profile, owner ? owner->m_view : nullptr, kOptionsInvoice);
}

// The tax cell's "Setup Taxes...": the options sheet at its tax rates page.
bool OpenTaxRatesPage(LProfile& profile, LWindow* owner) {
  (void)ShowOptionsSheet(profile, owner ? owner->m_view : nullptr, kOptionsTaxRates);
  // True is returned however the sheet ended; its own result is dropped.
  return true;
}

}  // namespace

void LRegisterOptionsCommands() {
  (void)LRegisterMainCommand(1042, &ActOptions);
  LSetInvoiceSettingsOpener(&OpenInvoiceSettings);
  // Here the caller names the page, where the two openers around it go to a fixed one.
  LSetInvoiceListOptionsOpener([](LProfile& profile, LWindow* owner, unsigned page) {
    (void)ShowOptionsSheet(profile, owner ? owner->m_view : nullptr, page);
  });
  LSetTaxSetupOpener(&OpenTaxRatesPage);
  LSetOptionsLedgerCommands(&OpenChartOfAccounts, &OpenLinkedAccounts);
  LSetOptionsMultipleBusinessesRunner(&RunOptionsMultipleBusinesses);
  LRegisterOptionsPage(kOptionsPageStyles, &LMakePageStylesOptionsPage);
}
