#!/usr/bin/env python3
"""The independent value of amount expressions, worked with exact fractions.

Reads one expression a line (numbers, + - * /, parentheses, blanks; a sign may stand before a
number, and at the start of a group before a parenthesis) and prints for each either the value in
units of 10^-12 or "ERROR" and the error text. Precedence is the usual one; within one group
every number and parenthesised group is worked out left to right first, then products and
quotients, then the sum. Products and quotients are rounded to 12 places, half away from zero;
no number or intermediate value may reach 10^24 in size.
"""
import sys
from fractions import Fraction

PLACES = 10 ** 12
LIMIT = Fraction(10) ** 24


class Failure(Exception):
    pass


def quantize(x):
    scaled = x * PLACES
    magnitude = abs(scaled)
    whole = magnitude.numerator // magnitude.denominator
    rest = magnitude - whole
    if rest >= Fraction(1, 2):
        whole += 1
    value = Fraction(whole if scaled >= 0 else -whole, PLACES)
    return checked(value)


def checked(x):
    if abs(x) >= LIMIT:
        raise Failure("Invalid expression! The numbers are too large.")
    return x


def tokens(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c.isdigit() or c == '.':
            j = i
            while j < len(text) and (text[j].isdigit() or text[j] == '.'):
                j += 1
            out.append(Fraction(text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return out


def group(items, pos):
    """Reads a group up to its ')' or the end: a list of (operator, operand)."""
    terms, op = [], '+'
    first = True
    while pos < len(items) and items[pos] != ')':
        item = items[pos]
        sign = 1
        if isinstance(item, str) and item in '+-*/':
            if first and item in '+-':
                op = item
            elif not first:
                op = item
            pos += 1
            item = items[pos]
            if isinstance(item, str) and item in '+-':
                sign = -1 if item == '-' else 1
                pos += 1
                item = items[pos]
        if item == '(':
            value, pos = evaluate(items, pos + 1)
            pos += 1  # the ')'
        else:
            value = checked(item) * sign
            pos += 1
        terms.append((op, value))
        first = False
    return terms, pos


def evaluate(items, pos):
    terms, pos = group(items, pos)
    if not terms:
        return Fraction(0), pos
    folded = []
    for op, value in terms:
        if op == '*':
            folded[-1][1] = quantize(folded[-1][1] * value)
        elif op == '/':
            if value == 0:
                raise Failure("Invalid expression! Division by 0.")
            folded[-1][1] = quantize(folded[-1][1] / value)
        else:
            folded.append([op, value])
    total = Fraction(0)
    for op, value in folded:
        total = checked(total - value if op == '-' else total + value)
    return total, pos


for line in sys.stdin.read().split('\n'):
    if not line:
        continue
    try:
        value, _ = evaluate(tokens(line.replace(' ', '')), 0)
        scaled = value * PLACES
        assert scaled.denominator == 1
        print(scaled.numerator)
    except Failure as failure:
        print("ERROR " + str(failure))
