// The supplier window and the supplier list driven headless: a new supplier saved from its page,
// the refusals at their controls with nothing written, the rename of a supplier with bills, the
// Info page's balance question; the list's rows and sorts, the deletion that keeps a supplier with
// transactions, select mode, and the CSV export for mail merge.
#include "windows/purchases/supplier_list_window.h"
#include "windows/purchases/supplier_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "output/document_job.h"
#include "tests/contacts/rent_bill.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/up_down.h"
#include "ui/window/property_sheet.h"

namespace {

namespace I = LSupplierWindowIds;
namespace SupplierListIds = LSupplierListIds;

// Every test drives the real supplier windows without a screen: it seeds records, queues a script
// for the modal window about to open, runs that window and then checks the stored fields. Scripts
// and alert answers have to be queued before the call that opens the window, because that call
// returns only once the window has closed. Results come back through the key or chosen name,
// through captured locals, and through the alerts that the backend recorded. SetUp puts the
// accounts and the default account option in place before each test body runs.
class SupplierWindowsTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("2110", "Accounts Payable", 2);
    AddAccount("6110", "Rent", 5);
    SetMisc("Options", "DefAccount7Number", "2110");
  }

  // Writes the record straight to the supplier folder, so none of the supplier page's checks run
  // on it. The commit is checked with EXPECT because the ASSERT macros need a function returning
  // void.
  std::string AddSupplier(const char* name, const char* phone = "") {
    LDataRecord supplier;
    supplier.CreateIn(m_profile.m_suppliers->Folder());
    supplier.SetString("Name", name);
    if (*phone) supplier.SetString("Phone", phone);
    EXPECT_TRUE(supplier.Commit());
    return supplier.Key();
  }
  std::string Supplier(const std::string& key, const char* field) { return Field("Suppliers", key.c_str(), field); }

  // Runs the supplier window for key while step works it; cancelled afterwards when still open.
  bool Sheet(LShortString& key, const std::function<void(const LTestSheet&)>& step) {
    ScriptModal<LPropertySheet>([step](LPropertySheet* sheet) { step(LTestSheet{sheet}); });
    return ShowSupplierSheet(nullptr, m_profile, key);
  }
  // Runs the list while step works it, then closes it; the chosen name afterwards.
  std::string List(const std::function<void(LSupplierListWindow*)>& step, bool selectMode = false) {
    ScriptModal<LSupplierListWindow>(step, [](LSupplierListWindow* w) { w->EndDialog(kLCmdCancel); });
    LSupplierListWindow window(m_profile, selectMode);
    window.Run(nullptr);
    return window.ChosenName().c_str();
  }
  // Sets the state of every row, not just the named ones, so each call replaces the earlier
  // selection. A name that matches no row is passed over without a failure.
  static void Select(LWindow* w, std::initializer_list<const char*> names) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, SupplierListIds::kList); ++row) {
      const std::string name = LListViewGetItemText(w, SupplierListIds::kList, row, 0, text);
      bool chosen = false;
      for (const char* n : names) chosen = chosen || name == n;
      LListViewSetRowSelected(w, SupplierListIds::kList, row, chosen);
    }
    // Lets pending window work finish, so that command states read next reflect the new selection.
    LHeadlessDriver::Settle();
  }
};

TEST_F(SupplierWindowsTest, ANewSupplierGetsOnePageAndIsSavedAsTyped) {
  LShortString key;
  ASSERT_TRUE(Sheet(key, [](const LTestSheet& s) {
    EXPECT_EQ(s.sheet->m_platformWindow->Title(), "Supplier");
    EXPECT_EQ(s.sheet->PageCount(), 1);
    LWindow* page = s.Page(0);
    // The defaults of a new supplier: the second entry of the terms list, with 30 days.
    EXPECT_EQ(LPullDownGetSelection(page, I::kTerms), 1);
    EXPECT_EQ(LUpDownGetValue(page, I::kTermsDays), 30);
    // The outer spaces are there to be trimmed; the stored name is checked without them.
    LSetControlText(page, I::kName, "  Timber Mills  ");
    LSetControlText(page, I::kContact, "Ann Lee");
    LSetControlTextLong(page, I::kAddress, LLongString("1 Dock Road\nLeeds\nUnited Kingdom"));
    LSetControlText(page, I::kEmail, "ann@timber.test");
    LCheckBoxSetState(page, I::kTaxExempt, true);
    // COD disables the days.
    LPullDownSelect(page, I::kTerms, 0);
    // The change command is sent by hand after the selection, and the days control is checked only
    // once it has been handled.
    page->SendCommandNow(I::kCmdTermsChanged, 0);
    EXPECT_FALSE(LIsControlEnabled(page, I::kTermsDays));
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  ASSERT_FALSE(key.IsEmpty());
  EXPECT_EQ(Supplier(key.c_str(), "Name"), "Timber Mills");
  EXPECT_EQ(Supplier(key.c_str(), "Contact"), "Ann Lee");
  // The line feeds typed above are stored as CR LF pairs.
  EXPECT_EQ(Supplier(key.c_str(), "FullAddress"), "1 Dock Road\r\nLeeds\r\nUnited Kingdom");
  // The code is derived from the address's last line, "United Kingdom"; the test never sets a
  // country itself.
  EXPECT_EQ(Supplier(key.c_str(), "CountryCode"), "GB");
  EXPECT_EQ(Supplier(key.c_str(), "Tax"), "1");
  // The stored value is not the list index: COD was picked at index 0 and is stored as 1.
  EXPECT_EQ(Supplier(key.c_str(), "PaymentTerms"), "1");
}

TEST_F(SupplierWindowsTest, BadInputIsRefusedAtItsControlAndWritesNothing) {
  AddSupplier("Acme Supplies");
  struct Case {
    const char* name;
    const char* email;
    int control;
    const char* tip;
  } cases[] = {
      {"   ", "", I::kName, "Please enter the supplier name."},
      {"acme supplies", "", I::kName, "A supplier with the same name already exists."},
      {"Eve", "not an address", I::kEmail,
       "Email address is not valid. Email addresses must be in the form: name@example.com."},
  };
  const size_t before = Count("Suppliers");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh empty key for each case, so each one tries to create a supplier rather than edit
    // one.
    LShortString key;
    EXPECT_FALSE(Sheet(key, [&](const LTestSheet& s) {
      LSetControlText(s.Page(0), I::kName, c.name);
      LSetControlText(s.Page(0), I::kEmail, c.email);
      s.OK();
      // An ASSERT inside the lambda leaves only the lambda, so the count below is still checked
      // for this case.
      ASSERT_TRUE(s.sheet->IsOpen());
      EXPECT_EQ(s.TipControl(), c.control);
      EXPECT_EQ(s.Tip(), c.tip);
    }));
    EXPECT_EQ(Count("Suppliers"), before);
  }
}

TEST_F(SupplierWindowsTest, ASupplierWithABillKeepsItsNameAndTheInfoPageAsksBeforeCorrectingTheBalance) {
  const std::string acme = AddSupplier("Acme Supplies");
  (void)LTestRecordRentBill(m_profile, "Acme Supplies", "500.00", "2026-11-02");
  // Amounts are stored in hundredths: 500.00 is held as 50000.
  EXPECT_EQ(Supplier(acme, "Balance"), "50000");
  LShortString key(acme.c_str());
  EXPECT_FALSE(Sheet(key, [](const LTestSheet& s) {
    // An existing supplier has the Info page as well, where a new one has a single page.
    EXPECT_EQ(s.sheet->PageCount(), 2);
    // Only the case differs, and that already counts as a rename.
    LSetControlText(s.Page(0), I::kName, "ACME Supplies");
    s.OK();
    ASSERT_TRUE(s.sheet->IsOpen());
    EXPECT_EQ(s.Tip(), "You cannot rename the supplier because it has transactions associated with it.");
  }));
  EXPECT_EQ(Supplier(acme, "Name"), "Acme Supplies");
  // An opening balance of 100.00: asked, and saved, the balance is the bills and the opening.
  ASSERT_TRUE(Sheet(key, [this](const LTestSheet& s) {
    s.Tab(1);
    LWindow* info = s.Page(1);
    EXPECT_EQ(LTestText(info, I::kBalance), "$500.00 ");
    LSetControlText(info, I::kOpening, "100");
    // Queued before OK, since the question comes up while OK is still being handled.
    m_backend->ScriptAlertAnswer(0);  // "Save (Recommended)"
    s.OK();
    EXPECT_FALSE(s.sheet->IsOpen()) << s.Tip();
  }));
  // Stops here if no alert was shown, because back() on an empty container is undefined.
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Supplier Balance Update");
  EXPECT_EQ(Supplier(acme, "OpeningBalance"), "10000");
  // 50000 from the bill plus 10000 opening makes 60000.
  EXPECT_EQ(Supplier(acme, "Balance"), "60000");
}

TEST_F(SupplierWindowsTest, TheListShowsEverySupplierAndSortsBalancesAsAmounts) {
  AddSupplier("Acme Supplies", "555-0100");
  AddSupplier("Brook Farm");
  AddSupplier("Cedar Ltd");
  (void)LTestRecordRentBill(m_profile, "Cedar Ltd", "90.00", "2026-11-02");
  (void)LTestRecordRentBill(m_profile, "Acme Supplies", "1000.00", "2026-10-02");
  (void)List([](LSupplierListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Suppliers");
    EXPECT_EQ(LTestListColumn(w, SupplierListIds::kList, 0), (std::vector<std::string>{"Acme Supplies", "Brook Farm", "Cedar Ltd"}));
    EXPECT_EQ(LTestListColumn(w, SupplierListIds::kList, SupplierListIds::kColPhone), (std::vector<std::string>{"555-0100", "", ""}));
    // Each oldest bill is due in the supplier's 30 days.
    EXPECT_EQ(LTestListColumn(w, SupplierListIds::kList, SupplierListIds::kColDueDate), (std::vector<std::string>{"2026-11-01", "", "2026-12-02"}));
    LListViewSortByColumn(w, SupplierListIds::kList, SupplierListIds::kColBalance, true);
    // Ascending by amount: 0, 90.00, 1000.00. Compared as text, "1000.00" would come before
    // "90.00" and Acme Supplies would stand ahead of Cedar Ltd.
    EXPECT_EQ(LTestListColumn(w, SupplierListIds::kList, 0), (std::vector<std::string>{"Brook Farm", "Cedar Ltd", "Acme Supplies"}));
    // Two rows selected: no edit, no e-mail.
    Select(w, {"Brook Farm", "Cedar Ltd"});
    EXPECT_FALSE(w->IsCommandEnabled(SupplierListIds::kCmdEdit));
    EXPECT_FALSE(w->IsCommandEnabled(SupplierListIds::kCmdEmail));
    EXPECT_TRUE(w->IsCommandEnabled(SupplierListIds::kCmdDelete));
  });
}

TEST_F(SupplierWindowsTest, DeletingKeepsASupplierWithTransactionsAndNamesIt) {
  AddSupplier("Acme Supplies");
  AddSupplier("Brook Farm");
  AddSupplier("Cedar Ltd");
  (void)LTestRecordRentBill(m_profile, "Brook Farm", "10.00", "2026-11-02");
  (void)List([this](LSupplierListWindow* w) {
    Select(w, {"Acme Supplies", "Brook Farm", "Cedar Ltd"});
    // Answers are used in the order queued: first the confirmation, then the notice about the
    // supplier that stays.
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(0);  // the supplier kept
    w->SendCommandNow(SupplierListIds::kCmdDelete, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(LTestListColumn(w, SupplierListIds::kList, 0), (std::vector<std::string>{"Brook Farm"}));
  });
  // Exactly two alerts: the deleted suppliers raise none of their own. The check also guards the
  // index used below.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[1].title, "Delete Supplier");
  EXPECT_EQ(m_backend->ShownAlerts()[1].informativeText,
            "You cannot delete the supplier 'Brook Farm' because it has transactions associated with it.");
  EXPECT_EQ(Count("Suppliers"), 1u);
}

TEST_F(SupplierWindowsTest, SelectModeTakesOneSupplierOrAsksForOne) {
  AddSupplier("Acme Supplies");
  AddSupplier("Brook Farm");
  EXPECT_EQ(List(
                [](LSupplierListWindow* w) {
                  // OK with nothing selected has to leave the window open with a tip; the second
                  // OK, with a row selected, closes it and gives the name.
                  w->SendCommandNow(kLCmdOK, 0);
                  LHeadlessDriver::Settle();
                  ASSERT_TRUE(w->IsOpen());
                  EXPECT_EQ(w->BubbleTipText(), "Please select a vendor");
                  Select(w, {"Brook Farm"});
                  w->SendCommandNow(kLCmdOK, 0);
                  LHeadlessDriver::Settle();
                },
                true),
            "Brook Farm");
}

// The Statement button takes the supplier's preferred way (2: e-mail, whose address is asked
// first); the preview asks the period through the dialog the desktop sets; every statement
// command wants exactly one selected supplier.
TEST_F(SupplierWindowsTest, TheStatementButtonTakesThePreferredWayAndThePreviewAsksThePeriod) {
  const std::string brook = AddSupplier("Brook Farm");
  AddSupplier("Cedar Ltd");
  LDataRecord supplier;
  // The preferred method is set on the record directly, since AddSupplier fills only the name and
  // phone.
  ASSERT_TRUE(supplier.Load(m_profile.m_suppliers->Folder(), brook.c_str()));
  supplier.SetInt("PreferredMethod", 2);
  ASSERT_TRUE(supplier.Commit());
  int asked = 0;
  // The replacement counts its calls and answers at once, so no period dialog has to be scripted.
  // It holds a reference to a local variable and must be removed before this test ends.
  LSetSupplierStatementPeriodAsk([&](LWindow*, LSupplierStatementJob& job) {
    ++asked;
    job.periodFlag = 0;
    return true;
  });
  std::string prompt, preview;
  (void)List([&](LSupplierListWindow* w) {
    Select(w, {"Brook Farm", "Cedar Ltd"});
    // Relies on the statement command ids being consecutive from the first to the last.
    for (int command = SupplierListIds::kCmdStatement; command <= SupplierListIds::kCmdSaveStatementPdf; ++command)
      EXPECT_FALSE(w->IsCommandEnabled(command)) << command;
    Select(w, {"Brook Farm"});
    EXPECT_TRUE(w->IsCommandEnabled(SupplierListIds::kCmdStatement));
    ScriptModal<LWindow>([&](LWindow* ask) { prompt = ask->m_platformWindow->Title(); });
    w->SendCommandNow(SupplierListIds::kCmdStatement, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(asked, 0) << "the address is asked before the period";
    ScriptModal<LWindow>([&](LWindow* shown) { preview = shown->m_platformWindow->Title(); });
    w->SendCommandNow(SupplierListIds::kCmdPreviewStatement, 0);
    LHeadlessDriver::Settle();
  });
  // Removed before the captured counter goes out of scope; a later call would otherwise write
  // through a dangling reference.
  LSetSupplierStatementPeriodAsk(nullptr);
  EXPECT_NE(prompt.find("Email"), std::string::npos) << prompt;
  // The single call came from the preview, as the count was still 0 after the Statement button.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(preview.empty());
}

TEST_F(SupplierWindowsTest, TheSelectedSuppliersAreExportedForMailMerge) {
  const std::string acme = AddSupplier("Acme Supplies");
  LDataRecord record;
  ASSERT_TRUE(record.Load(m_profile.m_suppliers->Folder(), acme.c_str()));
  record.SetString("FullAddress", "1 Dock Road\r\nLeeds");
  // A contact that a spreadsheet would read as a formula; the export has to put an apostrophe
  // before it.
  record.SetString("Contact", "=1+1");
  ASSERT_TRUE(record.Commit());
  AddSupplier("Brook Farm");
  // Placed beside the data folder rather than inside it.
  const std::string out = Data() + std::string("/../export.csv");
  (void)List([&](LSupplierListWindow* w) {
    Select(w, {"Acme Supplies"});
    m_backend->ScriptFilePanel(true, out);
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(SupplierListIds::kCmdExport, 0);
    LHeadlessDriver::Settle();
  });
  // Binary mode keeps the CR LF line ends as written, so the comparison below covers them too.
  std::ifstream file(out, std::ios::binary);
  std::stringstream text;
  // The FirstName column is taken from the contact and so carries the apostrophe too. In the
  // address, CR and LF each become a space, which gives the two spaces before Leeds.
  text << file.rdbuf();
  // One row, the address on one line, the formula text kept from being run.
  EXPECT_EQ(text.str(),
            "\"Supplier\",\"Contact\",\"FirstName\",\"Address\",\"Phone\",\"Phone2\",\"Fax\",\"EMail\"\r\n"
            "\"Acme Supplies\",\"'=1+1\",\"'=1+1\",\"1 Dock Road  Leeds\",\"\",\"\",\"\",\"\"\r\n");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().title, "Export Complete");
}

}  // namespace
