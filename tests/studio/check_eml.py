"""Checks a written .eml with the standard library's parser.

usage: check_eml.py MESSAGE SUBJECT ATTACHMENT BODY
Exits 0 when the message parses as multipart/mixed, its subject reads SUBJECT, its text reads BODY, every line ends
with CRLF and stays within 78 characters, and one attached part decodes to ATTACHMENT's bytes.
"""
import email
import email.policy
import sys


def main():
    path, subject, attachment, body = sys.argv[1:5]
    raw = open(path, "rb").read()
    problems = []

    lines = raw.split(b"\r\n")
    if lines[-1] != b"":
        problems.append("the message does not end with CRLF")
    if any(b"\n" in line or b"\r" in line for line in lines):
        problems.append("a line break that is not CRLF")
    if any(len(line) > 78 for line in lines):
        problems.append("a line longer than 78 characters")

    msg = email.message_from_bytes(raw, policy=email.policy.default)
    for header in ("From", "Date", "Subject", "Message-ID", "MIME-Version"):
        if msg[header] is None:
            problems.append("no %s header" % header)
    if msg.get_content_type() != "multipart/mixed":
        problems.append("content type %s" % msg.get_content_type())
    if str(msg["Subject"]) != subject:
        problems.append("subject %r, expected %r" % (str(msg["Subject"]), subject))
    if msg["Date"] is not None and msg["Date"].datetime is None:
        problems.append("a Date that does not parse")

    texts = [p for p in msg.iter_parts() if p.get_content_maintype() == "text"]
    if len(texts) != 1:
        problems.append("%d text parts" % len(texts))
    elif texts[0].get_content() != body:
        problems.append("text %r, expected %r" % (texts[0].get_content(), body))
    attached = list(msg.iter_attachments())
    if len(attached) != 1:
        problems.append("%d attachments" % len(attached))
    else:
        part = attached[0]
        if part.get_content_type() != "image/png":
            problems.append("attachment type %s" % part.get_content_type())
        if not part.get_filename():
            problems.append("the attachment has no file name")
        for line in part.get_payload().splitlines():
            if len(line) > 76:
                problems.append("a base64 line of %d characters" % len(line))
                break
        if part.get_content() != open(attachment, "rb").read():
            problems.append("the attachment's bytes differ")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
