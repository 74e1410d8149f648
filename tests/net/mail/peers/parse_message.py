"""Parses one message with the email package in strict mode and prints what the tests compare:
subject, from, to, each part's content type, each attachment's file name and the SHA-256 of its
bytes, and the plain-text body. Exits 1 on any defect."""
import email
import email.policy
import hashlib
import sys

raw = open(sys.argv[1], "rb").read()
if b"\n" in raw.replace(b"\r\n", b""):
    print("BARE-LF")
    sys.exit(1)
msg = email.message_from_bytes(raw, policy=email.policy.strict)
print("subject:", msg["subject"])
print("from:", msg["from"])
print("to:", msg["to"])
print("message-id:", msg["message-id"])
for part in msg.walk():
    if part.get_content_maintype() == "text":
        print("encoding:", part.get_content_type(), part.get("content-transfer-encoding", "7bit"))
for part in msg.walk():
    print("part:", part.get_content_type())
    if part.get_content_disposition() == "attachment":
        data = part.get_payload(decode=True) or b""
        print("attachment:", part.get_filename(), hashlib.sha256(data).hexdigest(), len(data))
    elif part.get_content_type() == "text/plain":
        print("text:", repr(part.get_content()))
    elif part.get_content_type() == "text/html":
        print("html:", repr(part.get_content()))
for part in msg.walk():
    if part.defects:
        print("defects:", part.defects)
        sys.exit(1)
