// The balance sheet report.
#include "reports/balance_sheet.h"

#include "business/context/profile.h"
#include "foundation/text/format.h"
#include "reports/report_accounts.h"

namespace {

// Lays out a balance sheet from balances loaded once for the date. Generate loads them and the
// display options, then calls AddSection for assets, liabilities and equity in turn; it walks the
// accounts, recursing into headers, and returns the section's total. Those totals give the net
// assets and the retained earnings. Loading and options must come before the first AddSection,
// which reads both from members.
const LReportColumn kBalanceSheetColumns[] = {
    {"Account", 27, 0, kReportAlignLeft, 1},
    {"Total", 20, 0, kReportAlignRight, 0},
    kReportColumnsEnd,
};

}  // namespace

LBalanceSheetReport::LBalanceSheetReport(LProfile* profile, const LTime& date, const LBusinessRate* const& businesses)
    : LReport(profile, kBalanceSheetColumns, false, true), m_date(date), m_businesses(businesses) {
  Title = "Balance Sheet";
}

void LBalanceSheetReport::Generate(LWindow*) {
  RowCount = 0;
  LProfile& profile = *Business;
  LShortString printed;
  LFormatReportDate(profile, m_date, printed);
  LFormatToBuffer(Subtitle.Buffer(), LShortString::kSize, "As at: %s", printed.c_str());
  // On failure the problem row is the only row added here and RowCount stays 0.
  if (!m_balances.Load(profile, m_businesses, 0, m_date)) {
    LAddStatementProblemRow(*this, m_balances.Problem());
    return;
  }
  LSetStatementNotice(*this, m_balances.Notice());
  m_options = LReadStatementOptions(profile);

  LShortString amount;
  auto totalRow = [&](const char* label, int64_t value, int indent, int format) {
    LFormatReportMoney(profile, value, amount, m_options.parentheses);
    AddRow(kReportRowTotal, indent, 0, false, {label, amount.c_str()})->SetCellFormat(1, format);
  };
  auto blank = [&] { AddRow(kReportRowData, 0, 0, false, {"", ""}); };

  AddRow(kReportRowTotal, 0, 0, false, {"Assets", ""});
  int64_t assets = AddSection(nullptr, 1, kAccountTypeAsset, 1);
  totalRow("Total Assets:", assets, 1, kReportCellLineAbove);
  blank();
  AddRow(kReportRowTotal, 0, 0, false, {"Liabilities", ""});
  int64_t liabilities = AddSection(nullptr, 1, kAccountTypeLiability, -1);
  totalRow("Total Liabilities:", liabilities, 1, kReportCellLineAbove);
  blank();
  int64_t netAssets = assets;
  LSubtractMoney(netAssets, liabilities);
  totalRow("Net Assets", netAssets, 0, kReportCellDoubleLineUnder);
  blank();
  AddRow(kReportRowTotal, 0, 0, false, {"Equity", ""});
  int64_t equity = AddSection(nullptr, 1, kAccountTypeEquity, -1);
  // Retained earnings are whatever equity accounts leave unexplained: assets 1000 less liabilities
  // 400 make net assets 600, so with equity accounts of 450 the row shows 150 and total equity
  // becomes 600. When the two already agree, the row appears only if zero amounts are wanted.
  if (netAssets != equity || m_options.includeZero) {
    int64_t retained = netAssets;
    LSubtractMoney(retained, equity);
    LFormatReportMoney(profile, retained, amount, m_options.parentheses);
    AddRow(kReportRowData, 1, 1, false, {"Retained Earnings", amount.c_str()});
    equity = netAssets;
  }
  totalRow("Total Equity:", equity, 1, kReportCellLineAbove);
  // RowCount is a yes or no here, not a number of rows: 1 if one of the three totals is nonzero.
  RowCount = assets != 0 || liabilities != 0 || equity != 0 ? 1 : 0;
}

// Adds the accounts directly under parent, or the top level for null, and returns their total with
// sign applied. The recursion starts a new Walk from inside the callback of the running one, so
// Walk has to allow nesting.
int64_t LBalanceSheetReport::AddSection(const char* parent, int level, int type, int sign) {
  LProfile& profile = *Business;
  int64_t total = 0;
  LShortString label, amount;
  m_balances.Walk(parent, type, -1, [&](const LStatementAccount& account) {
    LStatementAccountLabel(account, label);
    if (!account.header) {
      if (account.amount == 0 && !m_options.includeZero) return;
      int64_t value = LSignedAmount(sign, account.amount);
      LFormatReportMoney(profile, value, amount, m_options.parentheses);
      AddRow(kReportRowData, level, level, false, {label.c_str(), amount.c_str()});
      LAddMoney(total, value);
      return;
    }
    // The test looks at the balances beneath, not at the subtotal, so a header over 50 and -50 is
    // still listed with a subtotal of zero. A header's own amount is never read.
    if (!m_options.includeZero && !m_balances.HasNonZeroUnder(account.number.c_str(), type, -1)) return;
    AddRow(kReportRowData, level, level, false, {label.c_str(), ""});
    int64_t subtotal = AddSection(account.number.c_str(), level + 1, type, sign);
    LAddMoney(total, subtotal);
    // label held the heading text until here; the accounts beneath used the buffers of their own
    // call.
    LFormatToBuffer(label.Buffer(), LShortString::kSize, "Total %s", account.description.c_str());
    LFormatReportMoney(profile, subtotal, amount, m_options.parentheses);
    AddRow(kReportRowData, level + 1, level - 1, false, {label.c_str(), amount.c_str()});
  });
  return total;
}

bool LBalanceSheetReport::OpenRow(LWindow*, const LStringList& cells, LReportDrillDown* drillDown) {
  if (m_businesses) return false;
  LShortString to;
  LFormatDate(m_date, to);
  return LOpenStatementAccountRow(*Business, cells, "", to.c_str(), drillDown);
}

// The report keeps references to the date and businesses parameters, which live until this
// function returns and so outlast it.
bool ShowBalanceSheetReport(LWindow* parent, LProfile* profile, LTime date, const LBusinessRate* businesses) {
  LBalanceSheetReport report(profile, date, businesses);
  return report.Show(parent);
}
