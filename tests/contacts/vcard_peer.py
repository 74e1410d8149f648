#!/usr/bin/python3
"""The other side of the contacts reader's tests: vCards written and read by python3-vobject.

  vcard_peer.py write OUT COUNT   writes COUNT varied vCard 3.0 cards with vobject
  vcard_peer.py read IN...        prints, for every card of the files as vobject reads them, one
                                  line: first name, last name, organisation, the first work
                                  phone, the first home e-mail else the first work one (tabs
                                  between, "tel:" and "mailto:" schemes dropped)
  vcard_peer.py time IN           prints how many cards vobject read and the seconds it took
"""
import sys
import time

import vobject


def write(path, count):
    with open(path, "w", encoding="utf-8", newline="") as out:
        for i in range(count):
            c = vobject.vCard()
            given = ["Zoë", "Jöns", "Anne-Marie", "Łukasz", "明", "Bob"][i % 6] + str(i)
            family = ["Straße", "O'Neil, Jr.", "Müller-Lüdenscheidt", "Smith; Sons", "山田"][i % 5]
            c.add("n").value = vobject.vcard.Name(family=family, given=given)
            c.add("fn").value = given + " " + family
            if i % 4 != 3:
                c.add("org").value = ["Acme; Widgets, Inc. №%d" % i + " " + "Ä" * (i % 40), "Sales"]
            tel = c.add("tel")
            tel.value = "+1 555 %04d" % i
            tel.type_param = ["CELL", "WORK", "HOME"][i % 3]
            if i % 2 == 0:
                tel = c.add("tel")
                tel.value = "+44 20 %04d" % i
                tel.type_param = "WORK"
            mail = c.add("email")
            mail.value = "p%d@work.example" % i
            mail.type_param = "WORK"
            if i % 3 == 0:
                mail = c.add("email")
                mail.value = "p%d@home.example" % i
                mail.type_param = "HOME"
            # Long values are folded by vobject.
            c.add("note").value = "Notiz über %d: " % i + "lange Zeile " * (4 + i % 30)
            out.write(c.serialize())


def types(line):
    found = []
    for value in line.params.get("TYPE", []):
        found += [t.strip('"').lower() for t in value.split(",")]
    found += [t.lower() for t in line.singletonparams]
    return found


def first_with(lines, label):
    for line in lines:
        if label in types(line):
            return line.value
    return ""


def strip_scheme(text, scheme):
    return text[len(scheme):] if text.lower().startswith(scheme) else text


def read(paths):
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for c in vobject.readComponents(f.read()):
                n = c.contents.get("n")
                first = n[0].value.given if n else ""
                last = n[0].value.family if n else ""
                org = c.contents.get("org")
                organisation = org[0].value[0] if org else ""
                phone = strip_scheme(first_with(c.contents.get("tel", []), "work"), "tel:")
                mails = c.contents.get("email", [])
                mail = strip_scheme(first_with(mails, "home") or first_with(mails, "work"), "mailto:")
                print("\t".join(v.strip() for v in (first, last, organisation, phone, mail)))


def timed(path):
    start = time.perf_counter()
    with open(path, encoding="utf-8") as f:
        count = sum(1 for _ in vobject.readComponents(f.read()))
    print(count, time.perf_counter() - start)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "read":
        read(sys.argv[2:])
    else:
        timed(sys.argv[2])
