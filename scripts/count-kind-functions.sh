#!/usr/bin/env bash
# Counts the parallel functions per document kind: the functions declared in the program's
# headers (tests and benchmarks left out) whose names differ only by a document kind's word
# (Invoice, SalesOrder, Quote, CreditNote, PurchaseOrder, Bill, BillPayment, Receipt, Check, ...).
# Each name is turned into a pattern by writing "#" for every kind word in it; a pattern that two
# or more names share is a group. A kind word counts only as a whole word of the name (followed by
# an upper-case letter, a digit or the end), and "Check" not at the start, where it is a verb.
#
# Groups are sorted into four sorts by their pattern:
#   recurring  the pattern holds "Recurring" (a recurring run per kind)
#   entries    a web page entry ("Handle...") or a window's OK ("...WindowOK") per kind
#   wrappers   an output operation per kind: Print, Email, Fax, Save...Pdf..., Show...PrintPreview,
#              Write...PdfFile, Draw..., Build...
#   other      the rest
#
# Usage: bash scripts/count-kind-functions.sh [--list]   (from the repository root)
# Prints "sort: G groups of F functions" per sort and the total; --list prints every group first.
set -euo pipefail
cd "$(dirname "$0")/.."

list=0
[ "${1:-}" = --list ] && list=1

git ls-files '*.h' | grep -vE '^(tests|bench)/' | tr '\n' '\0' |
  xargs -0 grep -ohE '\b[A-Z][A-Za-z0-9_]*[[:space:]]*\(' | sed -E 's/[[:space:]]*\($//' | sort -u |
  awk -v list="$list" '
    BEGIN {
      n = split("PurchaseOrders PurchaseOrder POrders POrder BillPayments BillPayment CustomerPayments " \
                "CustomerPayment CreditNotes CreditNote SalesOrders SalesOrder CashSales CashSale Invoices " \
                "Invoice Quotes Quote Orders Order Bills Bill Refunds Refund Receipts Receipt Cheques Cheque " \
                "Checks Check", kinds, " ")
    }
    {
      name = $0; pattern = ""; rest = name; hit = 0
      while (rest != "") {
        matched = ""
        for (i = 1; i <= n; ++i) {
          k = kinds[i]
          if (substr(rest, 1, length(k)) != k) continue
          after = substr(rest, length(k) + 1, 1)
          if (after != "" && after !~ /[A-Z0-9_]/) continue
          if (k ~ /^Check/ && pattern == "") continue
          matched = k
          break
        }
        if (matched != "") {
          pattern = pattern "#"; rest = substr(rest, length(matched) + 1); hit = 1
        } else {
          pattern = pattern substr(rest, 1, 1); rest = substr(rest, 2)
        }
      }
      if (hit && pattern !~ /^#+$/) { count[pattern]++; names[pattern] = names[pattern] " " name }
    }
    END {
      for (p in count) {
        if (count[p] < 2) continue
        if (p ~ /Recurring/) s = "recurring"
        else if (p ~ /^Handle/ || p ~ /WindowOK$/) s = "entries"
        else if (p ~ /^(Print|Email|Fax|Show|Write|Draw|Build)/ || p ~ /^Save.*Pdf/) s = "wrappers"
        else s = "other"
        groups[s]++; functions[s] += count[p]; total_g++; total_f += count[p]
        if (list) printf "%-10s %-32s%s\n", s, p, names[p] | "sort"
      }
      if (list) close("sort")
      split("recurring entries wrappers other", sorts, " ")
      for (i = 1; i <= 4; ++i) printf "%s: %d groups of %d functions\n", sorts[i], groups[sorts[i]], functions[sorts[i]]
      printf "total: %d groups of %d functions\n", total_g, total_f
    }'
