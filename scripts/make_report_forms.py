#!/usr/bin/env python3
"""Writes the report forms that installations carry (resources/TemplateReports/*.qmf).

The forms are defined here, field by field, and written in the program's report form file
format: the header "lsdf", revision 1, kind 234, version 1; the root chunk; the form chunk with
its name, its report text and one chunk per field; the closing marker. Every integer is
little-endian. The report forms tests check that the files are exactly what the program itself
writes for these forms, so run this after changing a definition:

    python3 scripts/make_report_forms.py
"""
import os
import struct

BUILT_IN = [("PERIODSTART", "2024-01-01", "", 11), ("PERIODEND", "2024-12-31", "", 11),
            ("COMPANYNAME", "", "", 11), ("COMPANYADDR", "", "", 11)]


def chunk(tag, kind, content):
    return struct.pack("<HHQ", tag, kind, len(content)) + content


def text(tag, value):
    return chunk(tag, 6, value.encode("utf-8") + b"\0")


def form_file(name, report_text, fields):
    body = text(17, name) + text(19, report_text)
    for field_name, value, description, code in fields:
        body += chunk(256, 0, text(257, field_name) + text(258, value) + text(259, description) +
                      chunk(260, 2, struct.pack("<i", code)))
    return b"lsdf" + struct.pack("<HIH", 1, 234, 1) + chunk(0, 0, chunk(16, 0, body)) + b"lsdf"


def lines(title, rows):
    """The report text: a title, the period and company, then one dotted line per row."""
    out = " " * 30 + title + "\r" + " " * 22 + "For the period [PERIODSTART] ~ [PERIODEND]\r\r"
    out += "[COMPANYNAME]\r[COMPANYADDR]\r\r"
    for label, field in rows:
        if field is None:
            out += label + "\r"
        else:
            out += (label + " ").ljust(64, ".") + "  [" + field + "]\r"
    return out


def period(account):
    return account + ":PERIODSTART:PERIODEND"


COGS_FIELDS = BUILT_IN + [
    ("Line1", "1310:PERIODSTART:", "Inventory at the beginning of the period", 2),
    ("Line2", period("6110"), "Purchases", 2),
    ("Line3", period("6260"), "Cost of labor (subcontractors)", 2),
    ("Line4", "0.00", "Additional costs to capitalise", 1),
    ("Line5", period("6190"), "Other costs (freight paid)", 2),
    ("Line6", "Line1 + Line2 + Line3 + Line4 + Line5", "Total of lines 1 to 5", 3),
    ("Line7", "1310::PERIODEND", "Inventory at the end of the period", 2),
    ("Line8", "Line6 - Line7", "Cost of goods sold", 3),
]
COGS_TEXT = lines("Cost of Goods Sold", [
    ("1  Inventory at the beginning of the period", "Line1"),
    ("2  Purchases", "Line2"),
    ("3  Cost of labor", "Line3"),
    ("4  Additional costs", "Line4"),
    ("5  Other costs", "Line5"),
    ("6  Total. Add lines 1 through 5", "Line6"),
    ("7  Inventory at the end of the period", "Line7"),
    ("8  Cost of goods sold. Subtract line 7 from line 6", "Line8"),
])

INCOME_FIELDS = BUILT_IN + [
    ("Line1", period("4110"), "Gross receipts or sales", 2),
    ("Purchases", period("6110"), "Products purchased", 2),
    ("FreightIn", period("6190"), "Freight paid", 2),
    ("Line2", "Purchases + FreightIn", "Cost of goods sold", 3),
    ("Line3", "Line1 - Line2", "Gross profit", 3),
    ("Line5", period("4910"), "Interest received", 2),
    ("Line10", period("4210"), "Other income (freight collected)", 2),
    ("Line11", "Line3 + Line5 + Line10", "Total income", 3),
    ("Line13", period("6210"), "Salaries and wages", 2),
    ("Line16", period("6410"), "Rents", 2),
    ("Line18", period("6910"), "Interest paid", 2),
    ("Line20", period("6920"), "Depreciation", 2),
    ("Advertising", period("6310"), "Advertising", 2),
    ("Website", period("6320"), "Website", 2),
    ("Promotions", period("6350"), "Promotions", 2),
    ("Line22", "Advertising + Website + Promotions", "Advertising and promotion", 3),
    ("IncomeTax", period("6930"), "Income tax expense (not deductible)", 2),
    ("AllExpenses", "EXPENSE:PERIODSTART:PERIODEND", "Every expense of the period", 2),
    ("Line26", "AllExpenses - Line2 - Line13 - Line16 - Line18 - Line20 - Line22 - IncomeTax",
     "Other deductions", 3),
    ("Line27", "Line13 + Line16 + Line18 + Line20 + Line22 + Line26", "Total deductions", 3),
    ("Line28", "Line11 - Line27", "Taxable income before special deductions", 3),
    ("Line30", "Line28:>:0:Line28:0", "Taxable income (never below zero)", 4),
    ("TaxBeforeRounding", "Line30 * 21 / 100", "Tax at a flat 21 percent", 3),
    ("Line31", "d:1.0:TaxBeforeRounding", "Total tax, in whole currency units", 10),
    ("TaxPayable", "2380::PERIODEND", "Income tax payable at the end of the period", 2),
]
INCOME_TEXT = lines("Corporation Income Summary", [
    ("Income", None),
    ("1   Gross receipts or sales", "Line1"),
    ("2   Cost of goods sold", "Line2"),
    ("3   Gross profit. Subtract line 2 from line 1", "Line3"),
    ("5   Interest", "Line5"),
    ("10  Other income", "Line10"),
    ("11  Total income. Add lines 3 through 10", "Line11"),
    ("", None),
    ("Deductions", None),
    ("13  Salaries and wages", "Line13"),
    ("16  Rents", "Line16"),
    ("18  Interest", "Line18"),
    ("20  Depreciation", "Line20"),
    ("22  Advertising", "Line22"),
    ("26  Other deductions", "Line26"),
    ("27  Total deductions. Add lines 13 through 26", "Line27"),
    ("28  Taxable income before special deductions", "Line28"),
    ("30  Taxable income", "Line30"),
    ("31  Total tax", "Line31"),
    ("", None),
    ("Income tax payable at the end of the period", "TaxPayable"),
])

FORMS = {
    "US_Form1120": (INCOME_TEXT, INCOME_FIELDS),
    "US_Form1125_A": (COGS_TEXT, COGS_FIELDS),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "TemplateReports")
    os.makedirs(folder, exist_ok=True)
    for name, (report_text, fields) in FORMS.items():
        with open(os.path.join(folder, name + ".qmf"), "wb") as out:
            out.write(form_file(name, report_text, fields))
