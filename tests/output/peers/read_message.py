"""Reads one delivered message with the email package in strict mode, saves its attachments into
the folder given and prints what the sending tests compare, one item a line: to, from, reply-to,
subject, each part's content type, each attachment's file name followed by the text pdftotext reads
from it. Exits 1 on any defect, a bare line feed, a message without Message-ID or Date, a PDF
attachment not sent as application/pdf, or an attachment pdftotext cannot read."""
import email
import email.policy
import os
import subprocess
import sys

raw = open(sys.argv[1], "rb").read()
out = sys.argv[2]
if b"\n" in raw.replace(b"\r\n", b""):
    print("BARE-LF")
    sys.exit(1)
msg = email.message_from_bytes(raw, policy=email.policy.strict)
for header in ("to", "from", "reply-to", "subject"):
    print("%s: %s" % (header, msg[header]))
status = 0
for header in ("message-id", "date"):
    if not msg[header]:
        print("missing:", header)
        status = 1
for n, part in enumerate(msg.walk()):
    if part.defects:
        print("defects:", part.defects)
        status = 1
    print("part:", part.get_content_type())
    if part.get_content_disposition() == "attachment":
        name = part.get_filename()
        if name.lower().endswith(".pdf") and part.get_content_type() != "application/pdf":
            print("pdf sent as:", part.get_content_type())
            status = 1
        path = os.path.join(out, "attachment-%d.pdf" % n)
        with open(path, "wb") as f:
            f.write(part.get_payload(decode=True) or b"")
        run = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True)
        if run.returncode != 0:
            status = 1
        print("attachment:", name)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
        titles = [line.split(":", 1)[1].strip() for line in info.stdout.splitlines() if line.startswith("Title:")]
        print("pdftitle:", titles[0] if titles else "")
        print("pdftext:", " ".join(run.stdout.split()))
    elif part.get_content_type() == "text/plain":
        print("text:", " ".join(part.get_content().split()))
    elif part.get_content_type() == "text/html":
        print("html-length:", len(part.get_content()))
sys.exit(status)
