#!/usr/bin/env python3
"""Reads an HTML page with python3's html.parser and prints what it holds, one line each:
"TAG name" per start tag, "EVENT tag attribute" per on... attribute, "TEXT" with the page's text
joined (entities decoded), "UNCLOSED tag ..." for elements left open. Exits 0 when the page read."""
import sys
from html.parser import HTMLParser

VOID = {"br", "img", "meta", "hr", "input", "link"}


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.events, self.text, self.open = [], [], [], []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        for name, _ in attrs:
            if name.lower().startswith("on"):
                self.events.append(f"{tag} {name}")
        if tag not in VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.open:
            while self.open and self.open.pop() != tag:
                pass

    def handle_data(self, data):
        self.text.append(data)


reader = Reader()
with open(sys.argv[1], encoding="utf-8", errors="replace") as page:
    reader.feed(page.read())
reader.close()
for tag in reader.tags:
    print("TAG", tag)
for event in reader.events:
    print("EVENT", event)
print("TEXT", "".join(reader.text).replace("\r", " ").replace("\n", " "))
if reader.open:
    print("UNCLOSED", " ".join(reader.open))
