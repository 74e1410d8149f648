/*
 * Fills the desktop's block diagrams from constant tables and decides which links and topics its
 * explorer bar shows. The explorer bar work has two halves: the read functions gather facts from
 * the business's tables, ledger and settings, and the apply functions turn those facts into hidden
 * links and report whether something changed. The reading half can also write, since it notes the
 * first payment found and starts the backup clock. The search for a payment is the costly part, so
 * its result is kept on three levels: an option stored with the business, a kept figure for the
 * ledger, and a note per day file held in memory. Facts must be applied for the same tab they were
 * read for, because some are filled only for tabs 0 and 5.
 */
#include "app/desktop/task_panels.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "app/desktop/explorer_bar.h"
#include "app/desktop/main_window.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "business/recurring/recurrence_schedule.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/log/program_log.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/kept_records.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "ui/controls/block_diagram.h"
#include "ui/window/window.h"
#include "web/users/web_accounts.h"
#include "windows/output/auto_statements.h"

namespace {

// The three colours of one block. The constants below take hover as fill less 20 and dimmed as
// fill plus 40 in each channel, so 128, 140, 128 gives 108, 120, 108 and 168, 180, 168; the one
// exception is the blue of the purchases hover, 118 against a fill of 128.
struct Group {
  LRGBColor fill, hover, dimmed;
};
const Group kTaskPanelsSales{LMakeRGBColor(128, 140, 128), LMakeRGBColor(108, 120, 108), LMakeRGBColor(168, 180, 168)};
const Group kTaskPanelsPurchases{LMakeRGBColor(155, 140, 128), LMakeRGBColor(135, 120, 118), LMakeRGBColor(195, 180, 168)};
const Group kLedger{LMakeRGBColor(128, 128, 140), LMakeRGBColor(108, 108, 120), LMakeRGBColor(168, 168, 180)};
const Group kTaskPanelsBanking{LMakeRGBColor(140, 126, 128), LMakeRGBColor(120, 106, 108), LMakeRGBColor(180, 166, 168)};
const Group kNeutral{LMakeRGBColor(169, 169, 169), LMakeRGBColor(149, 149, 149), LMakeRGBColor(209, 209, 209)};
const Group kStatements{LMakeRGBColor(112, 128, 144), LMakeRGBColor(92, 108, 124), LMakeRGBColor(152, 168, 184)};
const Group kStock{LMakeRGBColor(135, 135, 147), LMakeRGBColor(115, 115, 127), LMakeRGBColor(175, 175, 187)};

// One block as constant data, with position and size in the diagram's own unit rather than pixels.
// A null title takes the tax caption handed to AddBlocks, and a null description is built from the
// caption. The group pointer must name an object that outlives the table, as the constants above
// do.
struct BlockRow {
  const char* title;
  const char* description;
  int command;
  float x, y, w, h;
  const Group* group;
};

// Blocks and arrows are tied only by their numbers: moving a block here means moving the ends of
// its arrows in kArrows400 as well.
const BlockRow kPanel400[] = {
    {"Non-Invoiced Cash Sale", "Enter a payment from a customer without an invoice", 1039, 2.31f, 2.31f, 16.15f, 7.69f, &kTaskPanelsSales},
    {"Create New Invoice", "Create a new invoice for a customer", 1001, 2.31f, 12.31f, 16.15f, 7.69f, &kTaskPanelsSales},
    {"Invoices", "View current, outstanding or old invoices", 3001, 2.31f, 22.31f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Customers", "Open customers list window", 3002, 11.54f, 22.31f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Apply Customer's Payment", "Apply a payment received", 1002, 2.31f, 31.54f, 16.15f, 6.92f, &kTaskPanelsSales},
    {"Immediate Payment Or Purchase", "Enter a payment or purchase related transaction", 3209, 21.54f, 2.31f, 16.15f, 7.69f, &kTaskPanelsPurchases},
    {"Enter New Accounts Payable", "Enter a bill you have received for payment at a later date", 1037, 21.54f, 12.31f, 16.15f, 7.69f, &kTaskPanelsPurchases},
    {"Suppliers", "Open the supplier list window", 3007, 21.54f, 22.31f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Accounts Payable", "View outstanding accounts payable", 3009, 30.77f, 22.31f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Pay A Bill Previously Entered", "Pay A Bill Previously Entered", 1038, 21.54f, 31.54f, 16.15f, 6.92f, &kTaskPanelsPurchases},
    {"Income Statement", "View or print the Income Statement", 3302, 40.77f, 2.31f, 7.69f, 7.69f, &kLedger},
    {"Journal", "View the Journal", 3201, 49.23f, 2.31f, 7.69f, 7.69f, &kLedger},
    {"Balance Sheet", "View or print the Balance Sheet", 3301, 40.77f, 12.31f, 16.15f, 7.69f, &kLedger},
    {"Manage Budgets", "Manage Budgets", 3024, 40.77f, 22.31f, 7.69f, 6.92f, &kLedger},
    {"Chart Of Accounts", "View or print the Chart Of Accounts", 4000, 49.23f, 22.31f, 7.69f, 6.92f, &kLedger},
    {"Reconcile Accounts", "Reconcile bank accounts", 3212, 40.77f, 31.54f, 7.69f, 6.92f, &kTaskPanelsBanking},
    {"Transfer Between Accounts", "Transfer a balance between banking or credit accounts.", 3214, 49.23f, 31.54f, 7.69f, 6.92f, &kTaskPanelsBanking},
    {"Configure Quillmere (Settings)", "Adjust settings and Settings", kLCmdPreferences, 60, 2.31f, 16.15f, 7.69f, &kNeutral},
};
// Each row is a straight line from x, y to x, y, in the same unit as the blocks. The first starts
// at y 20, the bottom of "Create New Invoice" (12.31 + 7.69), and ends at 22.31, the top of
// "Invoices"; its x of 5.77 is the middle of that block (2.31 + 6.92 / 2). The order of the points
// gives the direction, so the second row runs upwards from "Customers".
const float kArrows400[][4] = {{5.77f, 20, 5.77f, 22.31f},     {15, 22.31f, 15, 20},          {10.385f, 20, 10.385f, 31.54f},
                               {5.77f, 29.23f, 5.77f, 31.54f}, {15, 29.23f, 15, 31.54f},      {29.615f, 20, 29.615f, 31.54f},
                               {25, 22.31f, 25, 20},           {34.23f, 20, 34.23f, 22.31f}, {25, 29.23f, 25, 31.54f},
                               {34.23f, 29.23f, 34.23f, 31.54f}};

const BlockRow kPanel401[] = {
    {"Non-Invoiced Cash Sale", "Enter a payment from a customer without an invoice", 1039, 2.31f, 2.31f, 16.15f, 7.69f, &kTaskPanelsSales},
    {"Create New Quote", "Create a new quote for a customer", 1033, 2.31f, 13.08f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Quotes List", "View or convert quotes", 3033, 2.31f, 22.31f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Create New Invoice", "Create a new invoice for a customer", 1001, 11.54f, 13.08f, 7.69f, 16.15f, &kTaskPanelsSales},
    {"Invoices", "View current, outstanding or old invoices", 3001, 21.54f, 13.08f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Customers", "Open customers list window", 3002, 21.54f, 22.31f, 6.92f, 6.92f, &kTaskPanelsSales},
    {"Apply Customer's Payment", "Apply a payment received", 1002, 30.77f, 13.08f, 6.92f, 16.15f, &kTaskPanelsSales},
    {"Unpaid Accounts Report", "View unpaid accounts report", 4001, 30.77f, 33.85f, 6.92f, 6.92f, &kNeutral},
    {"Customer Sales Report", "View customer sales report", 4017, 21.54f, 33.85f, 6.92f, 6.92f, &kNeutral},
    {"Customer Statements", "Generate statements for multiple customers", 3025, 12.31f, 33.85f, 6.92f, 6.92f, &kNeutral},
};
// The order of these rows matters: LBuildTaskPanel uses them for the purchases diagram too and
// turns rows 4 and 5 round by index. Inserting or moving a row changes that diagram as well.
const float kArrows401[][4] = {{5.77f, 20, 5.77f, 22.31f},      {9.23f, 16.54f, 11.54f, 16.54f}, {9.23f, 25.77f, 11.54f, 25.77f},
                               {19.23f, 21.155f, 30.77f, 21.155f}, {19.23f, 16.54f, 21.54f, 16.54f}, {21.54f, 25.77f, 19.23f, 25.77f},
                               {28.46f, 16.54f, 30.77f, 16.54f}, {28.46f, 25.77f, 30.77f, 25.77f}};

// The first seven blocks stand on the same rectangles as the first seven of kPanel401, which is
// what lets this diagram borrow kArrows401. A change of place in one table has to be made in the
// other.
const BlockRow kPanel402[] = {
    {"Immediate Payment Or Purchase", "Enter a payment or purchase related transaction", 3209, 2.31f, 2.31f, 16.15f, 7.69f, &kTaskPanelsPurchases},
    {"Create New Purchase Order", "Create New Purchase Order", 1035, 2.31f, 13.08f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Purchase Orders", "View purchase orders list", 3035, 2.31f, 22.31f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Enter New Accounts Payable", "Enter a bill you have received for payment at a later date", 1037, 11.54f, 13.08f, 7.69f, 16.15f, &kTaskPanelsPurchases},
    {"Suppliers", "Open the supplier list window", 3007, 21.54f, 13.08f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Accounts Payable", "View outstanding accounts payable", 3009, 21.54f, 22.31f, 6.92f, 6.92f, &kTaskPanelsPurchases},
    {"Pay A Bill Previously Entered", "Pay A Bill Previously Entered", 1038, 30.77f, 13.08f, 6.92f, 16.15f, &kTaskPanelsPurchases},
    {"Accounts Payable Report", "View accounts payable report", 4011, 21.54f, 33.85f, 6.92f, 6.92f, &kNeutral},
};

const BlockRow kPanel403[] = {
    {"Reconcile Accounts", "Reconcile bank accounts", 3212, 2.31f, 2.31f, 16.15f, 7.69f, &kTaskPanelsBanking},
    {"Immediate Payment Or Purchase", "Enter a payment made or purchase related transaction", 3209, 2.31f, 10.77f, 16.15f, 7.69f, &kTaskPanelsBanking},
    {"Transfer Between Accounts", "Transfer a balance between banking or credit accounts.", 3214, 2.31f, 21.54f, 16.15f, 7.69f, &kTaskPanelsBanking},
};

constexpr float kFull = 16.15f, kHalf = 7.69f;
// The row for command 4015 has no title because its caption depends on the tax label known only at
// run time. It carries its own description, so the tax label never reaches that text.
const BlockRow kPanel404[] = {
    {"Balance Sheet", "View or print the Balance Sheet", 3301, 2.31f, 2.31f, kFull, kHalf, &kStatements},
    {"Cash Flow Statement", nullptr, 3306, 2.31f, 10.77f, kHalf, kHalf, &kStatements},
    {"Trial Balance", nullptr, 3307, 10.77f, 10.77f, kHalf, kHalf, &kStatements},
    {"Consolidated Reports", nullptr, 4010, 2.31f, 19.23f, kFull, kHalf, &kStatements},
    {"Income Statement Analysis", nullptr, 4013, 2.31f, 27.69f, kHalf, kHalf, &kStatements},
    {"Income Statement", nullptr, 3302, 10.77f, 27.69f, kHalf, kHalf, &kStatements},
    {"Invoices Report", nullptr, 4002, 20.77f, 2.31f, kFull, kHalf, &kTaskPanelsBanking},
    {"Quotes Report", nullptr, 4033, 20.77f, 10.77f, kHalf, kHalf, &kTaskPanelsBanking},
    {"Orders Report", nullptr, 4007, 29.23f, 10.77f, kHalf, kHalf, &kTaskPanelsBanking},
    {"Sales Invoice Payment Report", nullptr, 4003, 20.77f, 19.23f, kFull, kHalf, &kTaskPanelsBanking},
    {"Items Per Customer", "View the Items Per Customer Report", 4018, 20.77f, 27.69f, kHalf, kHalf, &kTaskPanelsBanking},
    {"Customer Sales Report", nullptr, 4017, 29.23f, 27.69f, kHalf, kHalf, &kTaskPanelsBanking},
    {"Inventory Report", nullptr, 4008, 39.23f, 2.31f, kFull, kHalf, &kStock},
    {"Item Sales Report", nullptr, 4005, 56.15f, 2.31f, kHalf, kHalf, &kStock},
    {"Salesperson Report", "View the Saleperson Report", 4004, 39.23f, 10.77f, kHalf, kHalf, &kStock},
    {"Unpaid Accounts Report", nullptr, 4001, 47.69f, 10.77f, kFull, kHalf, &kStock},
    {"Accounts Payable Report", nullptr, 4011, 39.23f, 19.23f, kHalf, kHalf, &kStock},
    {"Payments Of Accounts Payable Report", "View the Payments of Accounts Payable Report", 4014, 47.69f, 19.23f, kFull, kHalf, &kStock},
    {"Accounts Receivable Aging Report", nullptr, 4051, 39.23f, 27.69f, kFull, kHalf, &kStock},
    {"Customers Report", nullptr, 4016, 56.15f, 27.69f, kHalf, kHalf, &kStock},
    {"Reconciliation Report", "View the Reconcilliation Report", 4012, 66.15f, 2.31f, kFull, kHalf, &kTaskPanelsSales},
    {"Account Enquiry", "View the Account Enquiry Report", 3305, 66.15f, 10.77f, kHalf, kHalf, &kTaskPanelsSales},
    {"Chart Of Accounts", "View the Chart of Accounts", 3303, 74.61f, 10.77f, kHalf, kHalf, &kTaskPanelsSales},
    {"Mileage Reports", nullptr, 4019, 66.15f, 19.23f, kHalf, kHalf, &kTaskPanelsSales},
    {nullptr, "View the Tax Report", 4015, 74.61f, 19.23f, kHalf, kHalf, &kTaskPanelsSales},
    {"Budget Reports", nullptr, 4052, 66.15f, 27.69f, kHalf, kHalf, &kTaskPanelsSales},
    {"Custom Reports", nullptr, 4053, 74.61f, 27.69f, kHalf, kHalf, &kTaskPanelsSales},
};

// Takes the table by reference so that its length comes from the type, and a row added to a table
// needs no count changed. taxTitle is used just for rows without a title; callers whose tables
// have none pass an empty text.
template <size_t N>
void AddBlocks(LBlockDiagramPanel& panel, const BlockRow (&rows)[N], const char* taxTitle) {
  for (const BlockRow& row : rows) {
    LBlockDiagramBlock b;
    b.x = row.x;
    b.y = row.y;
    b.width = row.w;
    b.height = row.h;
    b.fill = row.group->fill;
    b.second = row.group->hover;
    b.dimmedColor = row.group->dimmed;
    b.captionColor = LMakeRGBColor(255, 255, 255);
    b.style = 0;
    b.captionPlacement = 2;
    b.caption = row.title ? row.title : taxTitle;
    // Reads b.caption, so the caption has to be set first. "Trial Balance" without a description
    // becomes "View the Trial Balance".
    b.description = row.description ? row.description : std::string("View the ") + b.caption;
    b.command = row.command;
    panel.AddBlock(b);
  }
}

// Takes the points as a flat list of x, y pairs and joins them into one arrow, so a bent line is
// simply a longer list. The list must hold an even number of values: the loop steps by two and
// stops only when it lands exactly on the end.
void AddArrow(LBlockDiagramPanel& panel, std::initializer_list<float> points) {
  LBlockDiagramArrow* arrow = panel.AddArrow(LMakeRGBColor(99, 116, 133), 0.15f);
  for (auto p = points.begin(); p != points.end(); p += 2) arrow->AddPoint(*p, *(p + 1));
}

// Draws the first count rows, all of them by default; a count above the table's length is cut to
// it.
template <size_t N>
void AddArrows(LBlockDiagramPanel& panel, const float (&rows)[N][4], size_t count = N) {
  for (size_t i = 0; i < count && i < N; ++i) AddArrow(panel, {rows[i][0], rows[i][1], rows[i][2], rows[i][3]});
}

// Rounds to the nearest whole pixel, halves upwards, and never returns less than 0: 38.5 gives 39,
// 38.4 gives 38 and -3 gives 0.
int Px(double v) {
  const int r = static_cast<int>(std::floor(v + 0.5));
  return r > 0 ? r : 0;
}

// False when the options record could not be read; the caller then goes on to look in the ledger
// itself.
bool MiscOptions(const LProfile& profile, LDataRecord& record) {
  LFileStoreDataStore store(profile.DataFolder());
  return LReadMiscRecord(store, kMiscOptions, record);
}

// A setting counts as set when it can be read and is neither empty nor exactly "0". Other text
// counts as set, even "false" or "00".
bool TaskPanelsSettingSet(const char* section, const char* key) {
  LShortString value;
  if (!LGetSetting(section, key, "", &value)) return false;
  return !value.IsEmpty() && strcmp(value.c_str(), "0") != 0;
}

// What was read of each business's ledger: the size and change time of each day file that held
// no payment.
struct FileSeen {
  // No real file has a size of -1, so an entry just created by the map's operator[] never matches
  // and its file is read.
  int64_t size = -1;
  int64_t mtime = -1;
};
// Moved by LForgetPaymentScans: the kept outcome of the walks is then not served again.
int g_paymentScanGeneration = 0;

// Keyed by the business's data folder, then by the day file's name, so that equal file names in
// two businesses stay apart. The map lives for the whole run and is emptied only by
// LForgetPaymentScans.
std::map<std::string, std::map<std::string, FileSeen>>& PaymentScans() {
  static std::map<std::string, std::map<std::string, FileSeen>> scans;
  return scans;
}

// Stores the finding with the business so that later calls need no walk over the ledger. A failure
// costs only time: the caller ignores the result and still answers true, and the next call tries
// to store it again.
bool MarkPaymentEntered(const LProfile& profile) {
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return false;
  LDataRecord options;
  options.Get(misc.c_str(), kMiscOptions);
  options.SetString("PaymentEntered", "1");
  if (!options.Commit()) {
    LLogWarningFormat("The first payment could not be noted in the business's options");
    return false;
  }
  return true;
}

// Reads the day file at path for a line of the journal "Payments"; *read false when the file
// could not be opened or locked. Only lines that hold the journal's name somewhere are parsed: a
// line whose journal field is "Payments" holds those bytes, quoted or not.
bool DayFileHasPayment(const char* path, bool* read) {
  LTextFileReader reader;
  *read = reader.Open(path, kLedgerReadTimeoutMs);
  if (!*read) return false;
  LLedgerLine line;
  for (; reader.HasLine(); reader.NextLine()) {
    if (!strstr(reader.GetLine(), "Payments")) continue;
    (void)ParseLedgerLine(line, reader);
    // The search above also hits lines that mention "Payments" in another field, such as a
    // description, so the parsed journal has to match exactly.
    if (strcmp(line.journal.c_str(), "Payments") == 0) return true;
  }
  return false;
}

}  // namespace

// A table whose path cannot be formed counts as empty, so the links that depend on it are hidden
// rather than shown.
bool LIsBusinessTableEmpty(const LProfile& profile, const char* table) {
  LShortString folder;
  if (!LFileStoreDataStore(profile.DataFolder()).TablePath(folder, table)) return true;
  return IsTableEmpty(folder.c_str());
}

// Index 0 to 4 chooses the diagram; another index adds no blocks and returns null, which the
// caller must expect. The returned info block has its colour, line count and place set, but no
// text yet.
LInfoBlock* LBuildTaskPanel(LBlockDiagramPanel& panel, int index, const LWindow& window, const char* taxLabel) {
  panel.SetBackgroundImage("351");
  switch (index) {
    case 0:
      AddBlocks(panel, kPanel400, "");
      AddArrows(panel, kArrows400);
      break;
    case 1:
      AddBlocks(panel, kPanel401, "");
      AddArrows(panel, kArrows401);
      // Three lines from the bottom of "Customers" (22.31 + 6.92 = 29.23) to the report blocks at
      // 33.85. The outer two bend at 31.54 and so need four points, which the two-point rows of
      // the table cannot hold.
      AddArrow(panel, {23.27f, 29.23f, 23.27f, 31.54f, 15.77f, 31.54f, 15.77f, 33.85f});
      AddArrow(panel, {25, 29.23f, 25, 33.85f});
      AddArrow(panel, {26.73f, 29.23f, 26.73f, 31.54f, 34.23f, 31.54f, 34.23f, 33.85f});
      break;
    case 2:
      AddBlocks(panel, kPanel402, "");
      for (int i = 0; i < 8; ++i) {
        const float* a = kArrows401[i];
        // Rows 4 and 5 are drawn from end to start, because the flow is the other way round here.
        // Row 4 runs from 19.23 to 21.54 in the sales diagram, from the new invoice to the list;
        // here it runs from 21.54 back to 19.23, from "Suppliers" to the new bill.
        if (i == 4 || i == 5)
          AddArrow(panel, {a[2], a[3], a[0], a[1]});
        else
          AddArrow(panel, {a[0], a[1], a[2], a[3]});
      }
      AddArrow(panel, {25, 29.23f, 25, 33.85f});
      break;
    case 3: AddBlocks(panel, kPanel403, ""); break;
    case 4: {
      LShortString title;
      // A label "VAT" gives "VAT Report"; a null or empty label gives "Tax Rates Report".
      LFormatShortText(title, "%s Report", taxLabel && *taxLabel ? taxLabel : "Tax Rates");
      AddBlocks(panel, kPanel404, title.c_str());
      break;
    }
    default: return nullptr;
  }
  LInfoBlock* info = panel.AddInfoBlock();
  info->color = LMakeRGBColor(70, 130, 180);
  info->lines = 10;
  // The row of the summary for each diagram, by index; the default case has already returned, so
  // the index is within the array. The first diagram's lowest blocks end at 31.54 + 6.92 = 38.46,
  // hence 39. A diagram that grows downwards needs its number raised.
  static const int kRows[] = {39, 41, 41, 29, 36};
  info->x = Px(3 * window.m_charWidthPixels);
  // The rows count in the diagram's own unit at its full size, the measure its blocks are laid out
  // in, so the summary's top meets the diagram's bottom edge whatever the window's text height
  // (the panel scales it with the diagram).
  info->y = Px(kRows[index] * panel.FullUnit());
  return info;
}

// Drafts count as documents here: one draft invoice and no finished one leaves noInvoices false,
// so the invoice links stay visible.
LTaskVisibilityFacts LReadTaskVisibilityFacts(const LProfile& profile) {
  LTaskVisibilityFacts f;
  f.noInvoices = LIsBusinessTableEmpty(profile, "Invoices") && LIsBusinessTableEmpty(profile, "InvoicesDrafts");
  f.noBills = LIsBusinessTableEmpty(profile, "Bills") && LIsBusinessTableEmpty(profile, "BillsDrafts");
  f.noQuotes = LIsBusinessTableEmpty(profile, "Quotes") && LIsBusinessTableEmpty(profile, "QuotesDrafts");
  f.noCustomers = LIsBusinessTableEmpty(profile, "Customers");
  f.noSuppliers = LIsBusinessTableEmpty(profile, "Suppliers");
  f.mileageUnused = !TaskPanelsSettingSet("Settings", "UsedMileageTracking");
  return f;
}

// True facts hide their links, since the second argument of ShowLink and ShowTopic is the wish to
// hide. Tabs without a case are left as they are.
bool LApplyTaskVisibility(LExplorerBar& bar, int tab, const LTaskVisibilityFacts& f) {
  bool changed = false;
  // The |= always makes the call, whereas "changed || ..." would skip the remaining links after
  // the first change.
  auto link = [&](int command, bool hide) { changed |= bar.ShowLink(command, hide); };
  switch (tab) {
    case 0:
      link(1002, f.noInvoices);
      link(1038, f.noBills);
      changed |= bar.ShowTopic(7, f.mileageUnused);
      break;
    case 1:
      link(3033, f.noQuotes);
      link(3001, f.noInvoices);
      link(1002, f.noInvoices);
      link(3002, f.noCustomers);
      break;
    case 2:
      link(1038, f.noBills);
      link(3009, f.noBills);
      link(3007, f.noSuppliers);
      break;
    case 5:
      link(1002, f.noInvoices);
      link(1038, f.noBills);
      break;
    default: break;
  }
  return changed;
}

// Asks the cheapest source first: the stored option, then the kept figure, and the day files only
// when that figure has to be made again. Nothing here takes the option back, so once it is stored
// the answer stays true even if the payments are later removed from the ledger.
bool LHasPaymentBeenEntered(const LProfile& profile) {
  LDataRecord options;
  if (MiscOptions(profile, options)) {
    LShortString entered;
    options.GetString("PaymentEntered", "", entered);
    if (!entered.IsEmpty() && strcmp(entered.c_str(), "0") != 0) return true;
  }
  LShortString ledger;
  if (!GetLedgerFolder(profile.DataFolder(), ledger)) return false;
  // The walk over the day files is made again only once a change of the ledger is counted; it
  // then reads only the days that changed since.
  std::string found, what = "payment ";
  // The generation is part of the figure's name, so after LForgetPaymentScans "payment 0" becomes
  // "payment 1" and the old outcome no longer matches.
  what += std::to_string(g_paymentScanGeneration);
  LKeptTableFigure({ledger.c_str()}, what.c_str(), [&](std::string& text) {
    auto& seen = PaymentScans()[profile.DataFolder()];
    bool payment = false;
    LDirectoryScanner scan;
    // The walk ends at the first payment found. Day files after it get no entry in the map and
    // would be read in a later walk.
    for (bool more = scan.FindFirstIn(ledger, "*.csv"); more && !payment; more = scan.FindNext()) {
      const char* name = scan.GetName();
      LShortString path;
      if (!LJoinPathIfFits(path, ledger.c_str(), name)) continue;
      struct stat st;
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // Size and time are taken before the file is read. If the file is changed during the
      // reading, the older values are the ones noted, and the next walk sees a difference and
      // reads it again. Seconds and nanoseconds are joined into one number, so 1700000000 s and 5
      // ns give 1700000000000000005 and two changes within one second can still differ.
      FileSeen now{static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
      FileSeen& before = seen[name];
      // Only files read to the end without a payment are noted, so an unchanged file can be passed
      // over as holding none.
      if (before.size == now.size && before.mtime == now.mtime) continue;
      bool read = false;
      payment = DayFileHasPayment(path.c_str(), &read);
      // A file that could not be read is read again at the walk after the next change.
      if (!payment && read) before = now;
    }
    text.push_back(payment ? '1' : '0');
  }, found);
  // Anything but "1" means no payment, including a text left empty because no figure could be had.
  if (found != "1") return false;
  (void)MarkPaymentEntered(profile);
  return true;
}

// Both steps are needed. With the map alone emptied, the kept figure would still be served; with
// the generation alone moved, a new walk would pass over every file whose size and time are
// unchanged. The option stored with a business is not touched, so a business that has it still
// answers true.
void LForgetPaymentScans() {
  PaymentScans().clear();
  ++g_paymentScanGeneration;
}

// Gathers the facts for LApplyToDoList. Despite its name it can write: the ledger search may store
// the payment option, and a missing backup time is set to now.
LToDoFacts LReadToDoFacts(LProfile& profile, int tab, LTime now) {
  LToDoFacts f;
  f.noStatementsDue = !AutoStatementsDue(profile, now);
  f.noRecurringInvoicesDue = !IsRecurringDue(profile, LDocumentKind::kInvoice);
  f.noRecurringOrdersDue = !IsRecurringDue(profile, LDocumentKind::kOrder);
  // Unlike noInvoices in the visibility facts, drafts do not count here: a business with only a
  // draft still has its first invoice to do.
  f.invoiceExists = !LIsBusinessTableEmpty(profile, "Invoices");
  // These facts are read only for the tabs whose list uses them, which spares the other tabs the
  // walk over the ledger.
  if (tab == 0 || tab == 5) {
    f.paymentEntered = LHasPaymentBeenEntered(profile);
    bool webAccounts = false;
    LShortString table;
    if (LOpenWebAccountsTable(table)) webAccounts = !IsTableEmpty(table.c_str());
    f.webAccessSetUp = TaskPanelsSettingSet("WebServer", "Enabled") || webAccounts || TaskPanelsSettingSet("WebAccess", "SetUp");
    const int64_t installed = LGetSettingInt64("Settings", "InstallDate", 0);
    // Without a stored install date (0) the age says nothing and only the setting can mark the
    // tutorials as done. With one, the entry goes once more than 1209600 has passed; at exactly
    // that difference it is still shown.
    f.tutorialsDone = TaskPanelsSettingSet("Settings", "Tutorials") || (installed > 0 && now - installed > 1209600);
  }
  f.optionsViewed = TaskPanelsSettingSet("Settings", "Viewed");
  // The section is "Setting" here, not "Settings" as above. The read and the write below must name
  // the same one, or the time would be set anew at every call.
  int64_t lastBackup = LGetSettingInt64("Setting", "LastBackup", 0);
  // With no backup on record, the time starts at the first look, so the reminder does not appear
  // at once: now - now is 0, which counts as recent. If the write fails, the next call starts the
  // time again.
  if (lastBackup < 1) {
    lastBackup = now;
    LShortString text;
    LFormatShortText(text, "%lld", static_cast<long long>(now));
    (void)LSetCurrentUserSetting("Setting", "LastBackup", text.c_str());
  }
  // Recent up to and including a difference of 2592000; from 2592001 on the backup entry is shown.
  // A last backup later than now gives a negative difference and also counts as recent.
  f.backupRecent = now - lastBackup < 2592001;
  return f;
}

// A true fact means the task is done or not due, and hides its link. The topic as a whole is
// hidden only when every link handled for this tab is hidden, so a new link must also be added to
// allDone; otherwise the topic could vanish while that task is still open.
bool LApplyToDoList(LExplorerBar& bar, int tab, const LToDoFacts& f) {
  bool changed = false;
  auto link = [&](int command, bool hide) { changed |= bar.ShowLink(command, hide); };
  link(4022, f.noStatementsDue);
  link(4021, f.noRecurringInvoicesDue);
  link(4036, f.noRecurringOrdersDue);
  link(1041, f.invoiceExists);
  bool allDone = f.noStatementsDue && f.noRecurringInvoicesDue && f.noRecurringOrdersDue && f.invoiceExists;
  // The same tabs for which LReadToDoFacts fills these three facts; the two conditions have to
  // change together. On other tabs the three neither show links nor hold the topic open.
  if (tab == 0 || tab == 5) {
    link(3215, f.paymentEntered);
    link(4050, f.webAccessSetUp);
    link(4043, f.tutorialsDone);
    allDone = allDone && f.paymentEntered && f.webAccessSetUp && f.tutorialsDone;
  }
  // Two links share one fact: both go as soon as the options have been viewed.
  link(1042, f.optionsViewed);
  link(kLCmdPreferences, f.optionsViewed);
  link(4031, f.backupRecent);
  allDone = allDone && f.optionsViewed && f.backupRecent;
  changed |= bar.ShowTopic(0, allDone);
  return changed;
}
