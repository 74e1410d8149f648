#pragma once
// A report table as an HTML fragment: a heading block (title, subtitle, summary lines) and one
// <table> of the rows, for the web report pages and for looking at a report in a browser.
//
// Every text is escaped (& < > " ' as entities, bytes 1-31 as blanks, broken UTF-8 as U+FFFD), so
// no cell can add markup. Row kinds and cell formats stay visible as classes: a row carries
// "qm-kind-N" (N its kind), a cell "qm-fmt-N" for each format bit N it has and "qm-right" or
// "qm-centre" from its column's alignment; the fragment's own <style> draws kind 9 bold, kind 10
// hidden, format 1 as a line under, 2 a double line under and 8 a line above. Pure over the
// table; any thread may call it for a table it holds.

#include "foundation/text/string.h"

class LReportTable;

// Appends the fragment of the table to out.
void WriteReportHtml(const LReportTable& table, LStringLongTemplate<char>& out);

// Appends text escaped as WriteReportHtml escapes cell texts.
void AppendReportHtmlText(LStringLongTemplate<char>& out, const char* text);
