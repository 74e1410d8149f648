// The HTML fragment of a report table.
#include "reports/report_html.h"

#include "foundation/text/unicode.h"
#include "reports/report_table.h"

namespace {

// The result starts with a blank because it is appended to a class name already written. Other
// alignments add nothing, since the style sheet aligns left by default.
const char* AlignmentClass(int32_t alignment) {
  switch (alignment) {
    case kReportAlignRight: return " qm-right";
    case kReportAlignCentre: return " qm-centre";
    default: return "";
  }
}

// Writes three hard blanks per level and stops at 100 levels, so a huge value can't swell the
// output; zero or negative levels write nothing.
void AppendIndent(LStringLongTemplate<char>& out, int32_t levels) {
  for (int32_t i = 0; i < levels && i < 100; ++i) out.Append("&nbsp;&nbsp;&nbsp;");
}

void AppendSummaryLine(LStringLongTemplate<char>& out, const LStringShortTemplate<char>& label,
                       const LStringShortTemplate<char>& value) {
  // The value decides: a label without a value prints no line at all.
  if (value.IsEmpty()) return;
  out.Append("<p class=\"qm-summary\">");
  AppendReportHtmlText(out, label.c_str());
  out.Append(" ");
  AppendReportHtmlText(out, value.c_str());
  out.Append("</p>\n");
}

}  // namespace

void AppendReportHtmlText(LStringLongTemplate<char>& out, const char* text) {
  for (const char* p = text ? text : ""; *p;) {
    // Taken as unsigned because a plain char may be signed, and bytes from 0x80 up would then be
    // negative and pass for ASCII.
    unsigned char u = static_cast<unsigned char>(*p);
    if (u < 0x80) {
      switch (*p) {
        case '&': out.Append("&amp;"); break;
        case '<': out.Append("&lt;"); break;
        case '>': out.Append("&gt;"); break;
        case '"': out.Append("&quot;"); break;
        case '\'': out.Append("&#39;"); break;
        // Tabs and line breaks become blanks too, so a cell's text stays on one line of the
        // source.
        default: out.AppendChar(u < 32 ? ' ' : *p); break;
      }
      ++p;
      continue;
    }
    char32_t codePoint;
    int length = LDecodeUtf8Char(p, &codePoint);
    if (length <= 0) {
      // A byte that doesn't decode becomes U+FFFD and only that byte is skipped, so a "<" right
      // after it is still read and escaped.
      out.Append("\xEF\xBF\xBD");
      ++p;
    } else {
      out.Append(std::string_view(p, static_cast<size_t>(length)));
      p += length;
    }
  }
}

// Appends to out without clearing it, so a caller can put several fragments into one page. Table
// texts go through AppendReportHtmlText; only markup is appended directly.
void WriteReportHtml(const LReportTable& table, LStringLongTemplate<char>& out) {
  out.Append(
      "<style>\n"
      ".qm-report table{border-collapse:collapse}\n"
      ".qm-report td,.qm-report th{padding:2px 8px;text-align:left;white-space:pre-wrap}\n"
      ".qm-report .qm-right{text-align:right}.qm-report .qm-centre{text-align:center}\n"
      ".qm-report tr.qm-kind-9{font-weight:bold}.qm-report tr.qm-kind-10{display:none}\n"
      ".qm-report tr.qm-rule td{border-bottom:1px solid #000}\n"
      ".qm-report .qm-fmt-1{border-bottom:1px solid #000}\n"
      ".qm-report .qm-fmt-2{border-bottom:3px double #000}\n"
      ".qm-report .qm-fmt-8{border-top:1px solid #000}\n"
      ".qm-report tr.qm-red{color:#be0000}.qm-report tr.qm-green{color:#009600}\n"
      "</style>\n<div class=\"qm-report\">\n<h1>");
  AppendReportHtmlText(out, table.Title.c_str());
  out.Append("</h1>\n");
  if (!table.Subtitle.IsEmpty()) {
    out.Append("<h2>");
    if (!table.SubtitleLabel.IsEmpty()) {
      AppendReportHtmlText(out, table.SubtitleLabel.c_str());
      out.Append(" ");
    }
    // The label shows only together with a subtitle; alone it is dropped.
    AppendReportHtmlText(out, table.Subtitle.c_str());
    out.Append("</h2>\n");
  }
  int columns = table.ColumnCount();
  out.Append("<table>\n");
  if (table.ShowColumnHeadings) {
    out.Append("<thead><tr>");
    for (int i = 0; i < columns; ++i) {
      out.Append("<th class=\"qm-col");
      out.Append(AlignmentClass(table.Columns[i].alignment));
      out.Append("\">");
      AppendReportHtmlText(out, table.Columns[i].title);
      out.Append("</th>");
    }
    out.Append("</tr></thead>\n");
  }
  out.Append("<tbody>\n");
  for (const auto& row : table.Rows()) {
    out.AppendFormat("<tr class=\"qm-kind-%d", row->kind);
    if (row->ruleBelow) out.Append(" qm-rule");
    if (row->colour == kReportColourRed) out.Append(" qm-red");
    if (row->colour == kReportColourGreen) out.Append(" qm-green");
    out.Append("\">");
    int cells = row->CellCount();
    // A row shorter than the table shows empty trailing cells.
    int shown = cells > columns ? cells : columns;
    // A row may also be longer than the column list; its extra cells are written without an
    // alignment class, as there is no column to read it from.
    for (int i = 0; i < shown; ++i) {
      out.Append("<td class=\"qm-cell");
      if (i < columns) out.Append(AlignmentClass(table.Columns[i].alignment));
      int32_t format = row->CellFormat(i);
      // Gives each set bit its own class: format 9 yields "qm-fmt-1 qm-fmt-8", a line below and
      // one above. Stopping before bit 31 keeps the shift out of the sign bit.
      for (int bit = 0; bit < 31; ++bit) {
        if (format & (1 << bit)) out.AppendFormat(" qm-fmt-%d", 1 << bit);
      }
      out.Append("\">");
      if (i == 0) AppendIndent(out, row->indent);
      AppendReportHtmlText(out, row->CellText(i));
      // Follows the row's last own cell, not the empty ones added to fill the table's width. A row
      // without cells gets no trailing indent.
      if (i == cells - 1) AppendIndent(out, row->trailingIndent);
      out.Append("</td>");
    }
    out.Append("</tr>\n");
  }
  out.Append("</tbody>\n</table>\n");
  AppendSummaryLine(out, table.SummaryLabel1, table.SummaryValue1);
  AppendSummaryLine(out, table.SummaryLabel2, table.SummaryValue2);
  AppendSummaryLine(out, table.SummaryLabel3, table.SummaryValue3);
  out.Append("</div>\n");
}
