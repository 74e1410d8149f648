#!/usr/bin/env python3
"""Recomputes the figures of the sales and purchase reports from a business's record files.

    recompute_reports.py DATA_FOLDER FROM_DATE TO_DATE NOW_EPOCH

Reads the record files (name=value pairs joined by '&', percent-escaped) of Invoices, Payments,
CreditNotes, Bills and BillPayments and prints one "name value" line per figure, amounts in minor
units, for the test to compare with the generated reports. Every customer is chosen.
"""
import datetime
import os
import sys
import time
import urllib.parse


def read_table(folder, table):
    records = {}
    path = os.path.join(folder, table)
    if not os.path.isdir(path):
        return records
    for name in os.listdir(path):
        if not name.endswith('.dat'):
            continue
        key = urllib.parse.unquote(name[:-4])
        with open(os.path.join(path, name), 'rb') as f:
            text = f.read().decode('utf-8')
        fields = {}
        for pair in text.strip().split('&'):
            if '=' in pair:
                field, value = pair.split('=', 1)
                field = urllib.parse.unquote(field)
                if field not in fields:
                    fields[field] = urllib.parse.unquote(value)
        records[key] = fields
    return records


def number(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def key_order(key):
    return (0, int(key), key) if key.isdigit() else (1, 0, key)


def in_period(date, start, end):
    return start <= date <= end


def local_time(date, hour):
    year, month, day = (int(part) for part in date.split('-'))
    return int(time.mktime((year, month, day, hour, 0, 0, 0, 0, -1)))


def totals_by_method(rows):
    """Method totals, names matched ignoring case, in the order first met."""
    order, sums, spelling = [], {}, {}
    for method, amount in rows:
        folded = method.lower()
        if folded not in sums:
            order.append(folded)
            sums[folded] = 0
            spelling[folded] = method
        sums[folded] += amount
    return [(spelling[m], sums[m]) for m in order]


def main():
    folder, start, end, now = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    out = []
    invoices = read_table(folder, 'Invoices')
    payments = read_table(folder, 'Payments')
    credits = read_table(folder, 'CreditNotes')
    bills = read_table(folder, 'Bills')
    bill_payments = read_table(folder, 'BillPayments')

    # Invoices report.
    total_sum = tax_sum = count = 0
    for key, inv in invoices.items():
        if not in_period(inv.get('Date', ''), start, end):
            continue
        total = number(inv.get('Total'))
        tax = sum(number(inv.get('TaxAmount%d' % i)) for i in range(1, number(inv.get('TaxAmountCount'), 3) + 1))
        paid = number(inv.get('AmountPaid'))
        status = 3 if total == 0 else (0 if paid == 0 else (2 if paid < total else 1))
        out.append('invoice.%s.total %d' % (key, total))
        out.append('invoice.%s.tax %d' % (key, tax))
        out.append('invoice.%s.status %d' % (key, status))
        total_sum += total
        tax_sum += tax
        count += 1
    out += ['invoices.count %d' % count, 'invoices.total %d' % total_sum, 'invoices.tax %d' % tax_sum]

    # Sales invoice payments, refunds negative.
    rows = []
    for key in sorted(payments, key=key_order):
        pay = payments[key]
        if not in_period(pay.get('Date', ''), start, end):
            continue
        amount = number(pay.get('Amount'))
        if number(pay.get('IsRefund')):
            amount = -amount
        rows.append((pay.get('PaymentMethod', ''), amount))
    for method, amount in totals_by_method(rows):
        out.append('payments.method.%s %d' % (method, amount))
    out.append('payments.total %d' % sum(a for _, a in rows))
    out.append('payments.count %d' % len(rows))

    # Customer sales: invoiced and paid per customer (names ignoring case, first spelling).
    sales = {}
    for key in sorted(invoices, key=key_order):
        inv = invoices[key]
        name = inv.get('Customer', '')
        if not name or not in_period(inv.get('Date', ''), start, end):
            continue
        entry = sales.setdefault(name.lower(), [name, 0, 0])
        entry[1] += number(inv.get('Total'))
        entry[2] += number(inv.get('AmountPaid'))
    for name, invoiced, paid in sales.values():
        out.append('sales.%s %d %d' % (name, invoiced, paid))

    # A/R aging at now: unpaid and partly paid invoices, credits taken from current and total.
    aging = {}
    for key in sorted(invoices, key=key_order):
        inv = invoices[key]
        name = inv.get('Customer', '')
        total = number(inv.get('Total'))
        paid = number(inv.get('AmountPaid'))
        if not name or total == 0 or paid >= total and paid != 0:
            continue
        due = total - paid
        date = inv.get('Date', '')
        invoice_day = datetime.date.fromisoformat(date) if date else datetime.date(1970, 1, 1)
        days = 1 if number(inv.get('PaymentTerms'), 2) == 1 else number(inv.get('PaymentTermsDays'), 30)
        # whole calendar days past the due date at the report's local date
        overdue = (datetime.date.fromtimestamp(now) - invoice_day).days - days
        sums = aging.setdefault(name.lower(), [name, 0, 0, 0, 0, 0, 0])  # current, bands 1-4, total
        sums[6] += due
        if overdue <= 0:
            sums[1] += due
        elif overdue <= 31:
            sums[2] += due
        elif overdue <= 60:
            sums[3] += due
        elif overdue <= 90:
            sums[4] += due
        else:
            sums[5] += due
    for entry in aging.values():
        name = entry[0]
        credit = 0
        for note in credits.values():
            if note.get('Customer', '') == name:
                applied = sum(number(a) for a in note.get('InvoiceAmounts', '').split(',') if a)
                credit += number(note.get('Total')) - applied
        entry[1] -= credit
        entry[6] -= credit
        out.append('aging.%s %s' % (name, ' '.join(str(v) for v in entry[1:])))

    # Accounts payable: what each bill of the period still owes.
    owed_sum = 0
    for key, bill in bills.items():
        if not in_period(bill.get('Date', ''), start, end):
            continue
        owed = number(bill.get('Total')) - number(bill.get('AmountPaid'))
        if owed > 0:
            out.append('payable.%s %d' % (key, owed))
            owed_sum += owed
    out.append('payables.total %d' % owed_sum)

    # Payments of accounts payable.
    rows = []
    for key in sorted(bill_payments, key=key_order):
        pay = bill_payments[key]
        if in_period(pay.get('Date', ''), start, end):
            rows.append((pay.get('BillPaymentMethod', ''), number(pay.get('Amount'))))
    for method, amount in totals_by_method(rows):
        out.append('billpayments.method.%s %d' % (method, amount))
    out.append('billpayments.total %d' % sum(a for _, a in rows))
    print('\n'.join(out))


if __name__ == '__main__':
    main()
