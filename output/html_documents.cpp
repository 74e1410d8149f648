// HTML documents. In order: the escaping writers, what both documents read (colours, company,
// column switches, item cells), the web logo copy, the invoice, then the receipt.

#include "output/html_documents.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_payment_list.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/business_text.h"
#include "business/tax/line_amounts.h"
#include "foundation/files/csv.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/md5.h"
#include "output/company_data.h"
#include "output/print_data.h"
#include "output/template_style.h"
#include "reports/report_table.h"

namespace {

// Opens the page of both documents and is closed by kPageEnd, which each page function appends
// last. The font set here applies to the text below it unless a cell or paragraph sets a size or
// weight of its own.
constexpr const char* kPageStart = "<html><body style=\"font-family: Helvetica; font-size: 12px;\">\r\n";
constexpr const char* kPageEnd = "</body></html>";
// The largest logo the web copy takes: a picture file, not a disk image.
constexpr off_t kMaxLogoBytes = 16 << 20;

// ---- Writers -----------------------------------------------------------------------------------

// A text shown as HTML: " & ' < > become entities, and each line break (CR, LF or CR LF) "<br>".
// Runs of ordinary bytes are copied whole.
void Esc(std::string& out, std::string_view text) {
  // run marks the first byte not yet copied out. For "a<b" the loop copies "a" and adds "&lt;" at
  // i = 1, moves run to 2, and the append after the loop copies the "b". Without that last append
  // the text after the final special character would be lost.
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      case '\'': entity = "&#39;"; break;
      case '\r':
      case '\n': entity = "<br>"; break;
      default: continue;
    }
    out.append(text.data() + run, i - run);
    out += entity;
    // The LF of a CR LF pair is stepped over here, before run is set, so the pair gives one "<br>"
    // and the LF is not copied with the next run. An LF followed by a CR still gives two breaks.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

// An empty cell shows a blank so that its borders are drawn.
void EscOrBlank(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "&nbsp;";
  } else {
    Esc(out, text);
  }
}

// The closing text as the callers give it: plain text in which "<br>" (any case) also breaks a
// line. Returned with CR line breaks, for the HTML writer and the plain text alike.
std::string ClosingLines(const char* closing) {
  // A null closing gives an empty text. The comparison stops at the terminating null, so a tail
  // shorter than four bytes just does not match. Other forms such as "<br/>" are kept as typed,
  // and Esc later shows them as text: "Thanks<BR>Bye" becomes "Thanks", CR, "Bye".
  std::string out;
  if (!closing) return out;
  for (const char* p = closing; *p;) {
    if (strncasecmp(p, "<br>", 4) == 0) {
      out += '\r';
      p += 4;
    } else {
      out += *p++;
    }
  }
  return out;
}

// The shift drops the low byte of each component, so red 0xFFFF, green 0x8000 and blue 0 give
// "#FF8000". The buffer holds exactly the seven characters and the terminator. Since the result is
// only "#" and hex digits, the writers put it into style attributes without escaping.
std::string HexColor(const LRGBColor& c) {
  char text[8];
  snprintf(text, sizeof text, "#%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
  return text;
}

// ---- What both documents read ----------------------------------------------------------------------

struct Colors {
  std::string company, title, header, text;
};

// With UseGlobalTextAttributes on, the reader passed in is ignored and the global one runs for
// each colour, so all four come out the same. A failed read of the style record does not stop the
// page: the colours are then taken from style as it stands.
Colors ReadColors(const LProfile& profile) {
  LTemplateRecord style;
  (void)LReadMiscRecord(profile, "InvoiceStyle", style);
  style.LoadColors();
  const bool global = style.GetBool("UseGlobalTextAttributes", false);
  LDocumentTextStyle t;
  auto color = [&](void (*reader)(LDocumentTextStyle*, const LTemplateRecord&)) {
    (global ? ReadGlobalTextStyle : reader)(&t, style);
    return HexColor(t.color);
  };
  return {color(ReadCompanyNameTextStyle), color(ReadInvoiceTitleTextStyle), color(ReadHeaderTextStyle),
          color(ReadOtherTextStyle)};
}

struct Company {
  LShortString name, number, logo;
  LLongString address, contact;
};

// The three Misc records both documents draw titles and switches from. Text copies each value into
// a string of its own, so a result can be stored after the local buffer is gone. The fallback at
// each call is the title used when the record holds no such key.
struct Settings {
  LDataRecord invoice, options, receipt;
  std::string Text(const LDataRecord& record, const char* key, const char* fallback) const {
    LShortString value;
    record.GetString(key, fallback, value);
    return value.c_str();
  }
  std::string Invoice(const char* key, const char* fallback) const { return Text(invoice, key, fallback); }
};

// Without a data store the records stay as constructed and each lookup works with the fallback
// given at its call. The results of the reads are not checked, so a missing record does not stop
// the document.
void ReadSettings(const LProfile& profile, Settings& s) {
  if (!profile.m_dataStore) return;
  LReadMiscRecord(profile, kMiscInvoice, s.invoice);
  LReadMiscRecord(profile, kMiscOptions, s.options);
  LReadMiscRecord(profile, kMiscReceipt, s.receipt);
}

std::string Money(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text);
  return text.c_str();
}

std::string PrintedDate(const LDataRecord& options, const char* stored) {
  LShortString out;
  FormatPrintedDate(options, stored, out);
  return out.c_str();
}

// The current time goes through the stored date form first, so that today's date is printed in the
// same format as the dates read from the document.
std::string Today(const LDataRecord& options) {
  LShortString stored;
  LFormatDate(time(nullptr), stored);
  return PrintedDate(options, stored);
}

// A missing field reads as empty text; the page functions test for that to leave out optional
// lines such as the order number or the tracking reference.
std::string Field(const LDataRecord& record, const char* key) {
  LLongString value;
  record.GetLongString(key, "", value);
  return value.c_str();
}

// The item table's columns: quantity, item code, description, unit price, discount, tax rate or
// name, tax amount and total, each when shown.
std::vector<int> ItemColumns(const Settings& s, bool itemCode, bool discount) {
  // The list ends with kItemColumnEnd, which the loops over it stop at and which size() counts,
  // hence the size() - 1 where the totals are written. Quantity, description, unit price and total
  // are always there, so at least four columns are shown, and at most eight when all the switches
  // are on.
  std::vector<int> columns = {kItemColumnQuantity};
  if (itemCode) columns.push_back(kItemColumnItemCode);
  columns.push_back(kItemColumnDescription);
  columns.push_back(kItemColumnUnitPrice);
  if (discount) columns.push_back(kItemColumnDiscount);
  const bool rateColumn = s.options.GetBool("DisplayTaxRateColumn", false);
  // DisplayTaxRateColumn opens the column and the other two settings choose what it holds. The
  // percentage is on by default and wins, so the tax name shows only when DisplayRowTaxPercentage
  // is off and DisplayRowTaxName is on.
  if (rateColumn && s.options.GetBool("DisplayRowTaxPercentage", true)) {
    columns.push_back(kItemColumnTaxRate);
  } else if (rateColumn && s.options.GetBool("DisplayRowTaxName", false)) {
    columns.push_back(kItemColumnTaxName);
  }
  if (s.options.GetBool("DisplayRowTaxAmount", false)) columns.push_back(kItemColumnTaxAmount);
  columns.push_back(kItemColumnTotal);
  columns.push_back(kItemColumnEnd);
  return columns;
}

bool IsRightAligned(int column) {
  return column != kItemColumnItemCode && column != kItemColumnDescription;
}

// The cells of one item line: the print data's standard cells with the HTML page's differences.
// receipt: every line shows its quantity and its tax cells, and its total.
std::vector<std::string> ItemCells(const LReportRow& row, const LDocumentRecord& document, int line,
                                   const std::vector<int>& columns, const LProfile& profile, const Settings& s,
                                   bool receipt) {
  // Returns exactly one cell per shown column, in the order of columns, which WriteItemRow relies
  // on when it indexes the cells by column. The row must come from a table built with the same
  // columns, as its cells are matched by position; a row with fewer cells gives empty ones.
  std::vector<std::string> cells;
  LShortString code, text;
  document.GetItemCode(line, code);
  // On an invoice, a line without an item code keeps the print data's tax name and tax amount
  // cells untouched. On a receipt the code makes no difference.
  const bool hasCode = !code.IsEmpty();
  for (size_t i = 0; columns[i] != kItemColumnEnd; ++i) {
    std::string cell = static_cast<int>(i) < row.CellCount() ? row.CellText(static_cast<int>(i)) : "";
    switch (columns[i]) {
      case kItemColumnQuantity:
        if (receipt && cell.empty()) {
          FormatDecimalNumber(profile, text, document.GetItemQty(line));
          cell = text.c_str();
        }
        break;
      case kItemColumnTaxName: {
        if (!hasCode && !receipt) break;
        char name[64];
        if (s.invoice.GetBool("DisplayCombinedTaxSeparately", true)) {
          snprintf(name, sizeof name, "Item%dCombinedTaxName", line + 1);
        } else {
          snprintf(name, sizeof name, "Item%dTaxName", line + 1);
        }
        document.GetString(name, "", text);
        // An empty name and the stored word "Default" both mean that the line follows the
        // document, so the document's default tax name is shown in their place.
        if (text.IsEmpty() || text == "Default") document.GetDefaultTaxName(text);
        cell = text.c_str();
        break;
      }
      case kItemColumnTaxRate:
        if (receipt && cell.empty()) {
          // The percentage the record gives for the line comes first; it is worked out from the
          // document and the profile only when that is empty.
          document.GetItemVATPercentage(line, text);
          if (text.IsEmpty()) FormatLineTaxPercentage(document, profile, line, text);
          cell = text.c_str();
        }
        break;
      case kItemColumnTaxAmount:
        // The print data's cell unless negatives take brackets or the receipt fills it for every line.
        if ((hasCode || receipt) && (receipt || s.options.GetBool("UseParenthesesForNegative", false))) {
          const LMoneyTextStyle negatives =
              s.options.GetBool("UseParenthesesForNegative", false) ? kLMoneyTextParentheses : kLMoneyTextPlain;
          FormatMoneyText(profile, document.GetItemVATAmount(line), text, "", profile.CurrencyDigits(),
                          negatives | kLMoneyTextSymbol | kLMoneyTextGroups);
          cell = text.c_str();
        }
        break;
      case kItemColumnTotal:
        // A blank total is shown as a zero amount on a receipt, while an invoice leaves the cell
        // blank.
        if (receipt && cell.empty()) cell = Money(profile, 0);
        break;
      default:
        break;
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

// The item lines of a document as the print data gives them, one row per line.
std::unique_ptr<LReportTable> ItemRows(const LDocumentRecord& document, const std::vector<int>& columns,
                                       LProfile& profile, LReportColumn* descriptors, LShortString* titles) {
  // The headers are filled before the table is made, because its constructor is handed the
  // descriptors. Both arrays belong to the caller, need room for every shown column, and are
  // declared before the table so that they outlive it.
  FillItemColumnHeaders(descriptors, titles, columns.data(), profile, false);
  auto table = std::make_unique<LReportTable>(&profile, descriptors, true, true);
  AddItemLineRows(*table, document, columns.data(), profile, false);
  return table;
}

// The opening tags of the item table's cells: the title row's, with its borders and padding all
// round, and the lines', bordered at the sides; aligned by column.
struct CellTags {
  std::vector<std::string> title, line;
  std::string lineRow;
};

// The tags are built once per document and reused for each line, since they depend only on the
// column and the colour. title and line get one entry per shown column and none for the end mark,
// so their size is the number of cells the row writers produce.
CellTags MakeCellTags(const std::vector<int>& columns, const std::string& color) {
  CellTags tags;
  for (size_t i = 0; columns[i] != kItemColumnEnd; ++i) {
    const char* align = IsRightAligned(columns[i]) ? "right" : "left";
    tags.title.push_back(std::string("<td style=\"border:1px solid #000;padding:6px;text-align:") + align + "\">");
    tags.line.push_back(std::string("<td style=\"border:solid #000;border-width:0 1px;padding:0 6px;text-align:") +
                        align + "\">");
  }
  tags.lineRow = "<tr style=\"color:" + color + "\">";
  return tags;
}

// An empty color leaves the colour out of the style, so the row takes the page's own: the invoice
// passes none, the receipt its header colour. titles must hold at least as many entries as there
// are title tags.
void WriteTitleRow(std::string& html, const CellTags& tags, const LShortString* titles, const std::string& color) {
  html += "<tr style=\"font-weight:bold;";
  if (!color.empty()) html += "color:" + color + ";";
  html += "\">";
  for (size_t i = 0; i < tags.title.size(); ++i) {
    html += tags.title[i];
    EscOrBlank(html, titles[i].View());
    html += "</td>";
  }
  html += "</tr>\r\n";
}

void WriteItemRow(std::string& html, const std::vector<int>& columns, const CellTags& tags,
                  const std::vector<std::string>& cells, const std::string* firstDescriptionLine) {
  // firstDescriptionLine is null except on the first line of each invoice of a receipt, where it
  // puts the invoice number above the description in the same cell. It goes through Esc on its
  // own, so that the "<br>" after it stays a real line break.
  html += tags.lineRow;
  for (size_t i = 0; i < tags.line.size(); ++i) {
    html += tags.line[i];
    if (columns[i] == kItemColumnDescription && firstDescriptionLine) {
      Esc(html, *firstDescriptionLine);
      html += "<br>";
    }
    EscOrBlank(html, cells[i]);
    html += "</td>";
  }
  html += "</tr>\r\n";
}

// The plain-text line of an item: "%s\t" for each shown cell but the description and total, then
// the total and the description.
void WriteItemText(std::string& text, const std::vector<int>& columns, const std::vector<std::string>& cells,
                   std::string_view description) {
  // The total is only remembered in the loop and written after it, so it closes the line wherever
  // its column stands. Cells 2, Widget, 5.00 and 10.00 give "2", tab, "5.00", tab, "10.00", then
  // the description on a line of its own. The description is the caller's text, not the cell.
  const std::string* total = nullptr;
  for (size_t i = 0; columns[i] != kItemColumnEnd; ++i) {
    if (columns[i] == kItemColumnDescription) continue;
    if (columns[i] == kItemColumnTotal) {
      total = &cells[i];
      continue;
    }
    text += cells[i];
    text += '\t';
  }
  if (total) text += *total;
  text += "\r\n";
  text += description;
  text += "\r\n\r\n";
}

// One line of the totals. The label is kept without a colon: the HTML shows it bare and
// WriteTotals adds ": " in the plain text.
struct TotalRow {
  std::string label, amount;
  bool bold = false;
};

// The closing row of the item table: empty top-bordered cells under all but the last three
// columns, one more with a right border, then the labels and the amounts.
void WriteTotals(std::string& html, std::string& text, size_t columnCount, const std::vector<TotalRow>& rows,
                 const std::string& color, bool lastUnlabelled) {
  html += "<tr>";
  // columnCount is the number of shown columns without the end mark. With six columns this writes
  // three empty cells; the bordered cell, the labels and the amounts after it bring the row to
  // six, in line with the item rows. Fewer than three columns would make this row wider than the
  // others.
  for (size_t i = 0; i + 3 < columnCount; ++i) html += "<td style=\"border-top:1px solid #000\">&nbsp;</td>";
  html += "<td style=\"border-top:1px solid #000;border-right:1px solid #000\">&nbsp;</td>";
  std::string labels, amounts;
  // All the totals share one table row: the labels are stacked in one cell and the amounts in the
  // other, matched only by having the same number of "<br>". A label or amount therefore has to
  // stay on a single line, or the pairs below it would shift apart.
  for (size_t i = 0; i < rows.size(); ++i) {
    const char* open = rows[i].bold ? "<b>" : "";
    const char* close = rows[i].bold ? "</b>" : "";
    if (i) {
      labels += "<br>";
      amounts += "<br>";
    }
    labels += open;
    Esc(labels, rows[i].label);
    labels += close;
    amounts += open;
    Esc(amounts, rows[i].amount);
    amounts += close;
    const bool last = i + 1 == rows.size();
    // With lastUnlabelled the text ends in "<label>: " with neither amount nor line break, and the
    // caller must append both. Both page functions do so with totals.back() right after the call.
    if (last && lastUnlabelled) {
      text += rows[i].label + ": ";
    } else {
      text += rows[i].label + ": " + rows[i].amount + "\r\n";
    }
  }
  const std::string cell = "text-align:right;line-height:18px;border-top:1px solid #000;color:" + color;
  html += "<td style=\"" + cell + "\">" + labels + "</td>";
  html += "<td style=\"" + cell + ";border-right:1px solid #000\">" + amounts + "</td></tr>\r\n";
}

// The company block: the bold name in the company colour, then number, address and contact.
void WriteCompany(std::string& html, const Company& company, const Colors& colors) {
  html += "<b style=\"color:" + colors.company + "\">";
  Esc(html, company.name.View());
  html += "</b><span style=\"color:" + colors.text + "\">";
  // Empty parts are passed over, so a company without a number leaves no blank line. The views
  // borrow from company, which outlives the loop.
  for (std::string_view part : {company.number.View(), company.address.View(), company.contact.View()}) {
    if (part.empty()) continue;
    html += "<br>";
    Esc(html, part);
  }
  html += "</span>";
}

// Two cells of labels and values, one line each.
void WriteDetails(std::string& html, const std::vector<std::pair<std::string, std::string>>& rows,
                  const std::vector<bool>& bold, const std::string& color) {
  // rows and bold run in parallel and must have the same length. An empty label or value is
  // written as a blank rather than nothing, and because labels and values sit in two separate
  // cells, each value must fill one line to stay beside its label.
  html += "<table style=\"color:" + color + ";line-height:14px\"><tr><td>";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) html += "<br>";
    if (bold[i]) html += "<b>";
    EscOrBlank(html, rows[i].first);
    if (bold[i]) html += "</b>";
  }
  html += "</td><td>";
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) html += "<br>";
    if (bold[i]) html += "<b>";
    EscOrBlank(html, rows[i].second);
    if (bold[i]) html += "</b>";
  }
  html += "</td></tr></table>";
}

// The remittance slip, when the invoice settings ask for one: the document's number under its
// label, the customer, today's date and the amount to enclose.
void WriteRemittance(std::string& html, const Settings& s, const std::string& numberLabel, const std::string& number,
                     const std::string& customer, const std::string& amount) {
  // Off unless RemittanceSlip is set. The date is the day the page is built, not the document's
  // own. The amount is the caller's choice: the invoice gives what is still owed, the receipt what
  // was paid.
  if (!s.invoice.GetBool("RemittanceSlip", false)) return;
  const std::pair<std::string, std::string> rows[] = {
      {numberLabel, number}, {"Customer Name:", customer}, {"Date:", Today(s.options)}, {"Amount Enclosed:", amount}};
  html += "<table width=\"100%\" style=\"border-top:1px solid #000;border-bottom:1px solid #000;margin-top:20px\">"
          "<tr><td colspan=\"2\" align=\"center\"><b>Detach and return with payment</b><br><b>REMITTANCE</b></td></tr>";
  for (const auto& row : rows) {
    html += "<tr><td width=\"20%\">";
    Esc(html, row.first);
    html += "</td><td>";
    Esc(html, row.second);
    html += "</td></tr>";
  }
  html += "</table>\r\n";
}

// The plain-text heading: company name, number, address and contact, then the title.
void WriteTextHeading(std::string& text, const Company& company, const std::string& title) {
  // Unlike WriteCompany this writes a line for each part even when it is empty. The text stops
  // right after the title, so the callers start their next line with a line break of their own.
  text += std::string(company.name.c_str()) + "\r\n" + company.number.c_str() + "\r\n" + company.address.c_str() +
          "\r\n" + company.contact.c_str() + "\r\n\r\n" + title;
}

// ---- The web logo copy -------------------------------------------------------------------------------

// Copies the logo into the Shared "Web" folder under its business's name; the name written, or
// empty when there is no logo to show. A copy that fails still gives the name.
std::string CopyWebLogo(const LProfile& profile, const char* logoPath) {
  // Only this case gives an empty name, and with it no logo cell. Every later failure still
  // returns the name, so the page refers to whatever copy an earlier run left in the Web folder.
  if (!IsRegularFilePath(logoPath)) return "";
  LShortString name, web, target;
  LWebLogoName(profile, logoPath, name);
  if (!LGetSharedSubfolder("Web", web) || !LJoinPathIfFits(target, web, name)) return name.c_str();
  struct stat st;
  // The size is checked before any memory is taken for the picture. The limit is 16 * 1024 * 1024
  // = 16777216 bytes, and a file of exactly that size is still copied.
  if (stat(logoPath, &st) != 0 || st.st_size > kMaxLogoBytes) return name.c_str();
  std::string bytes;
  // The "e" in the mode closes the file in any program started meanwhile, so the descriptor is not
  // inherited.
  FILE* file = fopen(logoPath, "rbe");
  if (!file) return name.c_str();
  bytes.resize(static_cast<size_t>(st.st_size));
  const size_t read = fread(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  // The copy is replaced only when as many bytes were read as stat reported. After a short read,
  // for instance when the file shrank in between, the existing copy stays rather than giving way
  // to a cut picture.
  if (read == bytes.size()) (void)LReplaceFileWith(target, bytes.data(), bytes.size());
  return name.c_str();
}

void ReadCompanyHtmlDocuments(LProfile& profile, Company& company) {
  ReadCompanyHeader(profile, company.name, company.number, company.address, company.contact, company.logo);
}

// The logo cell of the heading, or nothing; true when one was written.
bool WriteLogo(std::string& html, LProfile& profile, const Company& company, bool forWeb) {
  // The result tells the page functions how many cells the heading row has, and they need it for
  // the colspan of the address row below. Without forWeb the logo is not copied either.
  if (!forWeb || company.logo.IsEmpty()) return false;
  const std::string name = CopyWebLogo(profile, company.logo.c_str());
  if (name.empty()) return false;
  // The source is the bare file name, so it resolves beside the page: the page has to be served
  // from where the Web folder's copy can be found.
  html += "<td valign=\"top\"><img height=\"75\" alt=\"\" src=\"";
  Esc(html, name);
  html += "\"></td>";
  return true;
}

// The unbound copy of a found invoice: whatever a reader fills in stays in memory.
bool FindInvoiceCopy(LProfile& profile, const char* number, LInvoiceRecord& invoice) {
  // invoice is filled only on success, and a null or empty number is refused before the lookup.
  // The keys are set apart from the fields because the page prints Key() as the invoice number and
  // tests how it begins.
  LInvoiceRecord found;
  if (!number || !*number || !FindInvoiceByNumber(&profile, &found, number)) return false;
  invoice.SetKeys(found.Key(), found.FileKey());
  invoice.CopyFields(found);
  return true;
}

// What both documents read first: the settings, the style's colours and the company.
struct Common {
  Settings settings;
  Colors colors;
  Company company;
};

void ReadCommon(LProfile& profile, Common& common) {
  ReadSettings(profile, common.settings);
  common.colors = ReadColors(profile);
  ReadCompanyHtmlDocuments(profile, common.company);
}

void Finish(const std::string& html, const std::string& text, LLongString& htmlOut, LLongString& textOut) {
  htmlOut.AssignText(html);
  textOut.AssignText(text);
}

}  // namespace

// The name depends only on the data folder's path and the extension. A business thus keeps one
// name when its logo changes to another of the same type and the old copy is overwritten, while
// businesses in different folders do not share one. Moving the data folder changes the name.
void LWebLogoName(const LProfile& profile, const char* logoPath, LShortString& out) {
  char digest[33];
  // digest takes the 32 characters of an MD5 in hex and the terminator; the name uses the first
  // 16.
  LMd5String(profile.DataFolder(), static_cast<int>(strlen(profile.DataFolder())), digest);
  LShortString extension;
  LGetFileExtension(extension, logoPath ? logoPath : "");
  std::string ext = extension.c_str();
  // Only ASCII letters are lowered, whatever the locale, so "Logo.PNG" gives ".png". An extension
  // outside the four listed, or a null logoPath, gives ".img".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext != ".jpg" && ext != ".jpeg" && ext != ".png" && ext != ".gif") ext = ".img";
  out = ("invoicelogo-" + std::string(digest, 16) + ext).c_str();
}

namespace {

// The page of the invoice after its opening line, into html and text.
void HtmlOfInvoice(LProfile& profile, LInvoiceRecord& invoice, const Common& common, const char* closing,
                   std::string& html, std::string& text, bool forWeb) {
  const Settings& s = common.settings;
  const Colors& colors = common.colors;
  const Company& company = common.company;
  // Memory is set aside up front so that the page does not grow by repeated copying: 10 items
  // reserve 8192 + 8000 = 16192 bytes. The clamp keeps a negative or absurd ItemCount in the
  // record from turning into a huge request. It is only an estimate and limits nothing.
  html.reserve(8192 + static_cast<size_t>(std::clamp(invoice.GetInt("ItemCount", 0), 0, 100000)) * 800);

  // 1. Watermark.
  const int status = InvoicePaymentStatus(&profile, invoice);
  const bool paidInFull = status == 1;
  // The cast makes a negative value very large, so one comparison treats negative terms like 2 and
  // above: there is a due date. Terms 0 and 1 have none, and a record without terms counts as 2.
  const bool hasDueDate = static_cast<unsigned>(invoice.GetInt("PaymentTerms", 2)) >= 2;
  const bool recurring = strncmp(invoice.Key(), "RCR", 3) == 0;
  const char* watermark = nullptr;
  // At most one watermark is shown and the first that applies wins. An unpaid invoice past its due
  // date that was already printed reads OVERDUE, not COPY; with OverdueWatermark off it falls
  // through to COPY when that is switched on. Status 3 and keys that start with "RCR" are never
  // marked overdue.
  if (!recurring && s.invoice.GetBool("OverdueWatermark", true) && invoice.GetInt("PaymentTerms", 2) != 1 &&
      !paidInFull && status != 3 && time(nullptr) > invoice.GetDueDate()) {
    watermark = "OVERDUE";
  } else if (s.invoice.GetBool("PaidWatermark", true) && paidInFull) {
    watermark = "PAID";
  } else if (s.invoice.GetBool("CopyWatermark", false) && invoice.GetBool("InvoiceWasPrinted", false)) {
    watermark = "COPY";
  }
  if (watermark) {
    html += "<p style=\"text-align:center;font-size:26px;font-weight:bold;color:red;margin:0\">";
    html += watermark;
    html += "</p>\r\n";
  }

  // 2. Heading: logo, company block, title block.
  html += "<table width=\"100%\" cellpadding=\"10\"><tr><td><table width=\"100%\"><tr>";
  // The result is kept because the address row further down shares this table and must span three
  // columns with a logo, two without.
  const bool logo = WriteLogo(html, profile, company, forWeb);
  html += "<td width=\"65%\" valign=\"top\">";
  WriteCompany(html, company, colors);
  html += "</td>";

  // 3. Title block.
  const std::string title = s.Invoice("Title", "Invoice");
  html += "<td valign=\"top\" align=\"right\"><p style=\"font-size:20px;font-weight:bold;text-align:right;margin:0;color:" +
          colors.title + "\">";
  Esc(html, title);
  html += "</p>";
  std::vector<std::pair<std::string, std::string>> details;
  std::vector<bool> bold;
  // Pushes to both lists at once, which keeps them the same length as WriteDetails needs. Add new
  // lines of the block through this lambda, not to details directly.
  auto detail = [&](std::string label, std::string value, bool isBold = false) {
    details.emplace_back(std::move(label), std::move(value));
    bold.push_back(isBold);
  };
  const std::string dateLabel = s.Invoice("InvoiceDateTitle", "Date:");
  const std::string date = PrintedDate(s.options, Field(invoice, "Date").c_str());
  const std::string numberLabel = s.Invoice("InvoiceNoTitle", "Invoice No.:");
  detail(dateLabel, date);
  detail(numberLabel, invoice.Key(), true);
  if (!Field(invoice, "OrderNumber").empty()) detail("Order No.:", Field(invoice, "OrderNumber"));
  std::string due;
  const std::string dueLabel = s.Invoice("DueDateTitle", "Due Date:");
  // due is worked out even when PrintDueDate is 0 and hides it in the HTML, as the plain text
  // below prints it whenever the terms give one.
  if (hasDueDate) {
    LShortString stored;
    LFormatDate(invoice.GetDueDate(), stored);
    due = PrintedDate(s.options, stored);
    if (s.invoice.GetInt("PrintDueDate", 1) != 0) detail(dueLabel, due);
  }
  const std::string salesLabel = s.Invoice("SalespersonTitle", "Salesperson:");
  const std::string salesperson = Field(invoice, "SalesPerson");
  if (!salesperson.empty() && s.invoice.GetInt("PrintSalesperson", 1) != 0) detail(salesLabel, salesperson);
  if (!Field(invoice, "ShipBy").empty()) detail("Ship By:", Field(invoice, "ShipBy"));
  if (!Field(invoice, "TrackingRef").empty()) detail("Tracking Ref.:", Field(invoice, "TrackingRef"));
  if (!Field(invoice, "CustomerPO").empty()) detail("Customer PO No.:", Field(invoice, "CustomerPO"));
  // Custom fields numbered from 1 up to their count, read no further than the record's fields go.
  auto customFields = [&](const char* count, const std::string& namePrefix, const std::string& valuePrefix,
                          auto&& each) {
    if (invoice.GetInt(count, 0) <= 0) return;
    // The larger of the last numbered name and value bounds the loop, so a value without a name is
    // still reached. A count of 50 on a record whose fields end at 3 makes three rounds, not
    // fifty. A pair is passed on when either half has text; only fully empty ones are dropped.
    const int stored = std::max(invoice.LastNumberedField(namePrefix.c_str()), invoice.LastNumberedField(valuePrefix.c_str()));
    const int n = std::min(invoice.GetInt(count, 0), stored);
    for (int i = 1; i <= n; ++i) {
      std::string name = Field(invoice, (namePrefix + std::to_string(i)).c_str());
      std::string value = Field(invoice, (valuePrefix + std::to_string(i)).c_str());
      if (!name.empty() || !value.empty()) each(name, value);
    }
  };
  customFields("CustomFieldsTopCount", "CustomFieldsTopName", "CustomFieldsTopValue",
               [&](const std::string& name, const std::string& value) { detail(name, value); });
  WriteDetails(html, details, bold, colors.text);
  html += "</td></tr>\r\n";

  // 4. Addresses.
  const bool hideLabels = s.invoice.GetBool("HideBillShipLabels", false);
  const std::string customer = Field(invoice, "Customer");
  const std::string address = Field(invoice, "Address");
  const std::string shipping = Field(invoice, "ShippingAddress");
  const std::string billLabel = s.Invoice("BillingAddressTitle", "Bill To:");
  html += "<tr><td colspan=\"";
  html += logo ? "3" : "2";
  html += "\"><table width=\"100%\" style=\"color:" + colors.text + "\"><tr><td width=\"50%\" valign=\"top\">";
  if (!hideLabels) {
    html += "<b>";
    Esc(html, billLabel);
    html += "</b><br>";
  }
  html += "<b>";
  Esc(html, customer);
  html += "</b><br>";
  Esc(html, address);
  html += "</td><td width=\"50%\" valign=\"top\">";
  // The label needs a shipping address, but the cell itself is written either way so that the
  // billing address keeps its half of the width.
  if (!hideLabels && !shipping.empty()) {
    html += "<b>";
    Esc(html, s.Invoice("ShippingAddressTitle", "Ship To:"));
    html += "</b><br>";
  }
  Esc(html, shipping);
  html += "</td></tr></table></td></tr></table></td></tr>\r\n";

  WriteTextHeading(text, company, title);
  text += "\r\n" + dateLabel + " " + date + "\r\n" + numberLabel + " " + invoice.Key() + "\r\n" + salesLabel + " " +
          salesperson;
  if (hasDueDate) text += "\r\n" + dueLabel + " " + due;
  text += "\r\n\r\n";
  if (!hideLabels) text += billLabel + "\r\n";
  text += customer + "\r\n" + address + "\r\n\r\n";

  // 5. Item table.
  const std::vector<int> columns =
      ItemColumns(s, s.invoice.GetBool("ShowItemCode", true), HasLineDiscount(invoice));
  // The fixed arrays match the item column list, and they come before rows so that the table is
  // destroyed first.
  LReportColumn descriptors[kMaxItemColumns];
  LShortString titles[kMaxItemColumns];
  std::unique_ptr<LReportTable> rows = ItemRows(invoice, columns, profile, descriptors, titles);
  html += "<tr><td><table width=\"100%\" cellspacing=\"0\">";
  const CellTags tags = MakeCellTags(columns, colors.text);
  WriteTitleRow(html, tags, titles, "");
  LLongString description;
  // Row n of the table is item line n of the invoice, which lets one index serve both the row and
  // the record. ItemCells and the description lookup depend on that match.
  for (size_t line = 0; line < rows->ListedRowCount(); ++line) {
    const std::vector<std::string> cells =
        ItemCells(*rows->RowAt(line), invoice, static_cast<int>(line), columns, profile, s, false);
    WriteItemRow(html, columns, tags, cells, nullptr);
    invoice.GetItemDescription(static_cast<int>(line), description);
    WriteItemText(text, columns, cells, description.View());
  }

  // 6. Totals.
  std::vector<TotalRow> totals;
  const int64_t shippingCosts = invoice.GetInt64("ShippingCosts", 0);
  // The subtotal appears only when shipping or a tax stands between it and the total; a plain
  // invoice goes straight to its total.
  if (shippingCosts != 0 || HasTaxRowsToShow(invoice, profile)) {
    totals.push_back({s.Invoice("SubtotalTitle", "Subtotal"), Money(profile, GetSubtotalBeforeTaxAndShipping(invoice))});
  }
  if (shippingCosts != 0) totals.push_back({s.Invoice("ShippingCostsTitle", "Shipping"), Money(profile, shippingCosts)});
  ForEachShownTaxRow(invoice, profile, [&](const char* name, int64_t amount) {
    // A tax that comes to zero is left out here, whereas the receipt lists each tax it collected,
    // zero or not.
    if (amount != 0) totals.push_back({name, Money(profile, amount)});
  });
  const int64_t total = invoice.GetInt64("Total", 0);
  totals.push_back({s.Invoice("TotalTitle", "Total"), Money(profile, total), true});
  // What was paid, then what is left unless it was paid in full, as the printed invoice shows them.
  const int64_t paid = InvoiceAmountPaid(&profile, invoice);
  // An invoice paid in full shows this row even when the amount paid is 0. With a total of 100.00
  // and 30.00 paid, the rows are Total 100.00, Paid 30.00 and Balance Due 70.00.
  if (paidInFull || paid > 0) totals.push_back({s.Invoice("PaidTitle", "Paid"), Money(profile, paid), true});
  if (!paidInFull)
    totals.push_back({s.Invoice("BalanceTitle", "Balance Due"), Money(profile, SubtractPrintedAmounts(total, paid)), true});
  WriteTotals(html, text, columns.size() - 1, totals, colors.text, true);
  // Completes the line WriteTotals left open. The last row is Paid for an invoice paid in full,
  // else Balance Due; totals is never empty, since the total is always added.
  text += totals.back().amount + "\r\n\r\n";
  html += "</table></td></tr>\r\n";

  // 7. Notes, closing text, bottom custom fields.
  LLongString notes;
  invoice.GetLongString("Notes", "", notes);
  // This has to come before Esc, so that the customer's or company's text put in for a placeholder
  // is escaped along with the rest of the notes.
  ReplaceInvoiceCommentPlaceholders(profile, invoice, notes);
  const std::string closingLines = ClosingLines(closing);
  html += "<tr><td style=\"color:" + colors.text + "\">";
  if (!notes.IsEmpty()) {
    html += "<p>";
    Esc(html, notes.View());
    html += "</p>";
  }
  if (!closingLines.empty()) {
    html += "<p><b>";
    Esc(html, closingLines);
    html += "</b></p>";
  }
  customFields("CustomFieldsBottomCount", "CustomFieldsBottomName", "CustomFieldsBottomValue",
               [&](const std::string& name, const std::string& value) {
                 html += "<b>";
                 EscOrBlank(html, name);
                 html += "</b> ";
                 EscOrBlank(html, value);
                 html += "<br>";
               });
  html += "</td></tr></table>\r\n";
  text += closingLines;

  // 8. Remittance.
  WriteRemittance(html, s, numberLabel, invoice.Key(), customer, Money(profile, SubtractPrintedAmounts(total, paid)));
  html += kPageEnd;
}

// The receipt of the payment of that key after its opening line, into html and text.
void HtmlOfReceipt(LProfile& profile, const char* number, LDataRecord& payment, const Common& common,
                   const char* closing, std::string& html, std::string& text, bool forWeb) {
  const Settings& s = common.settings;
  const Colors& colors = common.colors;
  const Company& company = common.company;

  // The invoices it pays, in its list's order; those not found are skipped.
  LLongString numbers;
  GetPaymentInvoiceNumbers(&payment, numbers, &profile);
  std::vector<std::unique_ptr<LInvoiceRecord>> invoices;
  // The records are kept until the page is done, as they are gone through twice: once to settle
  // the columns and once for the lines. A number listed twice is added twice and counts twice in
  // the totals.
  for (LCsvFieldTokenizer n(numbers); !n.AtEnd(); n.Next()) {
    auto invoice = std::make_unique<LInvoiceRecord>();
    if (FindInvoiceCopy(profile, n.Field(), *invoice)) invoices.push_back(std::move(invoice));
  }

  // 1.-2. Heading.
  html += "<table align=\"center\" cellpadding=\"10\"><tr><td><table width=\"100%\"><tr>";
  const bool logo = WriteLogo(html, profile, company, forWeb);
  html += "<td width=\"65%\" valign=\"top\">";
  WriteCompany(html, company, colors);
  html += "</td><td valign=\"top\" align=\"right\"><p style=\"font-size:20px;font-weight:bold;text-align:left;margin:0;color:" +
          colors.title + "\">";
  const std::string title = s.Text(s.receipt, "Title", "Receipt");
  Esc(html, title);
  html += "</p>";
  const std::string dateLabel = s.Text(s.receipt, "ReceiptDateTitle", "Date:");
  const std::string numberLabel = s.Text(s.receipt, "ReceiptNoTitle", "Receipt No.:");
  const std::string date = PrintedDate(s.options, Field(payment, "Date").c_str());
  const std::string method = Field(payment, "PaymentMethod");
  const int64_t amount = payment.GetInt64("Amount", 0);
  std::vector<std::pair<std::string, std::string>> details = {{dateLabel, date}, {numberLabel, number}};
  std::vector<bool> bold = {false, true};
  if (!method.empty()) {
    details.emplace_back("Payment Method:", method);
    bold.push_back(false);
  }
  details.emplace_back("Payment Amount:", Money(profile, amount));
  bold.push_back(false);
  WriteDetails(html, details, bold, colors.text);
  html += "</td></tr>\r\n";

  // 3. The customer and its address.
  const std::string customer = Field(payment, "Customer");
  LLongString address;
  LDataRecord customerRecord;
  // The payment holds the customer's name, which is also the name its record is read by. The
  // address is thus the customer's present one, where the invoice prints the address stored in
  // itself. When the record cannot be read, the name stands alone.
  if (profile.m_customers && !customer.empty() &&
      LDataRecord::ReadFile(profile.m_customers->Folder(), customer.c_str(), &customerRecord)) {
    LBuildAddressBlock(customerRecord, kLBillingAddressFields, address);
  }
  html += "<tr><td colspan=\"";
  html += logo ? "3" : "2";
  html += "\"><table width=\"100%\" style=\"color:" + colors.text + "\"><tr><td width=\"50%\" valign=\"top\"><b>";
  Esc(html, customer);
  html += "</b><br>";
  Esc(html, address.View());
  html += "</td><td width=\"50%\">&nbsp;</td></tr></table></td></tr></table></td></tr>\r\n";

  WriteTextHeading(text, company, title);
  text += "\r\n" + dateLabel + " " + date + "\r\n" + numberLabel + " " + number;
  if (!method.empty()) text += "\r\nPayment Method: " + method;
  text += "\r\nPayment Amount: " + Money(profile, amount) + "\r\n\r\n";
  text += customer + "\r\n" + std::string(address.c_str()) + "\r\n\r\n";

  // 4. Item table over every listed invoice.
  bool discount = false;
  // All invoices share one table and one title row, so a single discounted line in any of them
  // gives every invoice the discount column.
  for (const auto& invoice : invoices) discount = discount || HasLineDiscount(*invoice);
  const std::vector<int> columns = ItemColumns(s, false, discount);
  LReportColumn descriptors[kMaxItemColumns];
  LShortString titles[kMaxItemColumns];
  // Filled here for the title row, which is written even when no invoice was found; the table then
  // holds just that row and the totals. ItemRows fills a separate pair of arrays for each invoice.
  FillItemColumnHeaders(descriptors, titles, columns.data(), profile, false);
  html += "<tr><td><table width=\"100%\" cellspacing=\"0\">";
  const CellTags tags = MakeCellTags(columns, colors.text);
  WriteTitleRow(html, tags, titles, colors.header);
  int64_t subtotal = 0, shipping = 0, total = 0;
  std::map<std::string, int64_t> taxes;
  LLongString description;
  for (const auto& invoice : invoices) {
    LReportColumn own[kMaxItemColumns];
    LShortString ownTitles[kMaxItemColumns];
    std::unique_ptr<LReportTable> rows = ItemRows(*invoice, columns, profile, own, ownTitles);
    for (size_t line = 0; line < rows->ListedRowCount(); ++line) {
      const std::vector<std::string> cells =
          ItemCells(*rows->RowAt(line), *invoice, static_cast<int>(line), columns, profile, s, true);
      const std::string first = std::string("Invoice Number: ") + invoice->Key();
      // The invoice number goes on the first line of each invoice. An invoice without lines is
      // therefore not named in the table, though its amounts still enter the totals below.
      WriteItemRow(html, columns, tags, cells, line == 0 ? &first : nullptr);
      invoice->GetItemDescription(static_cast<int>(line), description);
      WriteItemText(text, columns, cells, (line == 0 ? first + "\r\n" : std::string()) + description.c_str());
    }
    subtotal = AddPrintedAmounts(subtotal, GetSubtotalBeforeTaxAndShipping(*invoice));
    shipping = AddPrintedAmounts(shipping, invoice->GetInt64("ShippingCosts", 0));
    total = AddPrintedAmounts(total, invoice->GetInt64("Total", 0));
    ForEachShownTaxRow(*invoice, profile, [&](const char* name, int64_t tax) {
      // Taxes are added up by name across the invoices, and a name seen for the first time starts
      // at 0. Two invoices with 5.00 and 2.50 under the same name give one row of 7.50. The map
      // also sets the order of the rows, which is by name.
      taxes[name] = AddPrintedAmounts(taxes[name], tax);
    });
  }

  // 5. Totals.
  std::vector<TotalRow> totals;
  // The titles of these rows come from the invoice settings, not the receipt's, so renaming
  // Subtotal, Shipping or Total there changes both documents.
  if (!taxes.empty() || shipping != 0) totals.push_back({s.Invoice("SubtotalTitle", "Subtotal"), Money(profile, subtotal)});
  if (shipping != 0) totals.push_back({s.Invoice("ShippingCostsTitle", "Shipping"), Money(profile, shipping)});
  for (const auto& [name, tax] : taxes) totals.push_back({name, Money(profile, tax)});
  totals.push_back({s.Invoice("TotalTitle", "Total"), Money(profile, total), true});
  // This is the payment's own amount, which can differ from the total of the invoices it pays. It
  // comes last, so it is the amount that completes the plain text below.
  totals.push_back({"Paid Today", Money(profile, amount), true});
  WriteTotals(html, text, columns.size() - 1, totals, colors.text, true);
  text += totals.back().amount + "\r\n\r\n";
  html += "</table></td></tr>\r\n";

  // 6. The closing text.
  const std::string closingLines = ClosingLines(closing);
  html += "<tr><td><p style=\"color:" + colors.text + "\">";
  Esc(html, closingLines);
  html += "</p></td></tr></table>\r\n";
  text += closingLines;

  // 7. Remittance.
  WriteRemittance(html, s, numberLabel, number, customer, Money(profile, amount));
  html += kPageEnd;
}

}  // namespace

bool BuildDocumentHtml(LDocumentOutputKind kind, LProfile& profile, const char* number, const char* closing,
                       LLongString& htmlOut, LLongString& textOut, bool forWeb) {
  const bool invoiceKind = kind == LDocumentOutputKind::kInvoice;
  // Other kinds empty both outputs, so nothing from an earlier call is left in them.
  if (!invoiceKind && kind != LDocumentOutputKind::kReceipt) {
    htmlOut.Clear();
    textOut.Clear();
    return false;
  }
  std::string html = kPageStart, text;
  LInvoiceRecord invoice;
  LShortString paymentsFolder;
  LDataRecord payment;
  // The checks run from left to right: the number and the data store are tested before use, and
  // OpenTable fills paymentsFolder before ReadFile looks in it. The invoice branch leaves the
  // check of the number to FindInvoiceCopy.
  const bool found = invoiceKind ? FindInvoiceCopy(profile, number, invoice)
                                 : number && *number && profile.m_dataStore &&
                                       profile.m_dataStore->OpenTable(paymentsFolder, "Payments") &&
                                       LDataRecord::ReadFile(paymentsFolder, number, &payment);
  // Settings, colours and company are read only once the document is known to exist, so a failed
  // lookup costs no further reading.
  if (found) {
    Common common;
    ReadCommon(profile, common);
    if (invoiceKind) HtmlOfInvoice(profile, invoice, common, closing, html, text, forWeb);
    else HtmlOfReceipt(profile, number, payment, common, closing, html, text, forWeb);
  }
  // The outputs are set even when the document was not found: html then holds just the opening
  // line, without its closing tags, and the text is empty. A caller has to go by the result, not
  // by whether htmlOut is empty.
  Finish(html, text, htmlOut, textOut);
  return found;
}
