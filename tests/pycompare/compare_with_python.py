#!/usr/bin/env python3
"""Checks every message the mail readers take from the mbox and eml corpora
against what Python's standard email package decodes from the same file:
subject, sender address and name, date and the start of the text.

usage: compare_with_python.py DUMP_TOOL CORPORA_DIR KNOWN_FILE

DUMP_TOOL is vn_dump_messages. mbox files are read as "Generic Mail Type 2"
and by mailbox.mbox; an eml file gets a separator line put before it. Every
mismatch is printed; the run fails when one is not listed in KNOWN_FILE
(lines "path#index field  reason"). Exits 77 (skipped) without corpora.
"""

import email
import email.header
import email.policy
import email.utils
import html
import mailbox
import os
import re
import subprocess
import sys
import tempfile

SEPARATOR = b"From compare@python.invalid Mon Jan  1 00:00:00 2001\n"
BODY_CHARS = 30


def cp1252(text):
    """The text as the archive can hold it: Windows-1252, others as '?'."""
    return text.encode("cp1252", errors="replace").decode("cp1252")


def squeeze(text):
    return " ".join(text.split())


def alnum(text, n=BODY_CHARS):
    return "".join(c for c in text if c.isalnum())[:n]


def strip_reply(subject):
    s = subject.lstrip()
    if s[:3].lower() == "re:":
        s = s[3:].lstrip()
    return s


def header(msg, name):
    try:
        value = msg[name]
        return "" if value is None else str(value)
    except Exception:  # a header the parser cannot make sense of
        raw = msg.get_all(name, failobj=[None])[0] if hasattr(msg, "get_all") else None
        return "" if raw is None else str(raw)


def body_text(msg):
    try:
        part = msg.get_body(preferencelist=("plain", "html"))
    except Exception:
        part = None
    if part is None:
        return ""
    try:
        text = part.get_content()
    except Exception:
        payload = part.get_payload(decode=True) or b""
        text = payload.decode("latin-1")
    if not isinstance(text, str):
        return ""
    if part.get_content_subtype() == "html":
        text = re.sub(r"(?is)<(script|style|title)[^>]*>.*?</\1>", " ", text)
        text = html.unescape(re.sub(r"<[^>]*>", " ", text))
    return text


def python_fields(msg):
    subject = cp1252(squeeze(strip_reply(squeeze(header(msg, "subject")))))[:100].rstrip()
    address, name = "", ""
    try:
        sender = msg["from"]
        if sender is not None and sender.addresses:
            address = sender.addresses[0].addr_spec.strip('"').lower()
            name = sender.addresses[0].display_name
        # A name given as a comment ("addr (Name)") is no display name.
        if sender is not None and not name:
            raw = next((v for k, v in msg.raw_items() if k.lower() == "from"), "")
            comment = email.utils.parseaddr(" ".join(str(raw).split()))[0]
            name = str(email.header.make_header(email.header.decode_header(comment))) if comment else ""
    except Exception:
        pass
    if address == "<>":
        address = ""
    date = ""
    parsed = email.utils.parsedate_tz(header(msg, "date"))
    if parsed and parsed[0] > 1800:
        date = "%04d-%02d-%02d" % parsed[:3]
    return {
        "subject": subject,
        "address": cp1252(address)[:60],
        "name": cp1252(squeeze(name))[:60].strip(),
        "date": date,
        "body": alnum(cp1252(body_text(msg))),
    }


def our_messages(tool, path):
    out = subprocess.run([tool, "Generic Mail Type 2", path], capture_output=True, check=True).stdout
    messages = []
    for line in out.decode("utf-8", errors="replace").split("\n"):
        if not line:
            continue
        if line.startswith("#found"):
            continue
        subject, address, name, date, body = (line.split("\t") + [""] * 5)[:5]
        messages.append({
            "subject": squeeze(subject),
            "address": address,
            "name": squeeze(name),
            "date": date,
            "body": alnum(body),
        })
    return messages


def python_messages(path, data):
    policy = email.policy.default
    if data.startswith(b"From "):
        box = mailbox.mbox(path, factory=lambda f: email.message_from_binary_file(f, policy=policy), create=False)
        return [python_fields(m) for m in box]
    return [python_fields(email.message_from_bytes(data, policy=policy))]


def same(field, ours, theirs):
    if field == "name" and ours in ("", "Unknown") and theirs == "":
        return True
    if field == "body":
        # Ours holds the first 200 characters of the text.
        return ours == theirs or (len(ours) < BODY_CHARS and theirs.startswith(ours))
    return ours == theirs


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    tool, root, known_file = sys.argv[1:]
    if not os.path.isdir(root):
        print("no corpora at " + root)
        return 77
    known = {}
    with open(known_file, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                key, _, reason = line.partition("  ")
                known[key.strip()] = reason.strip()

    mismatches, unexpected, checked = [], [], 0
    for top in ("mbox", "eml"):
        for folder, _, names in sorted(os.walk(os.path.join(root, top))):
            for name in sorted(names):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                if name.endswith(".gz") or os.path.getsize(path) > 4_000_000:
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                if data.startswith(b"\xef\xbb\xbf"):
                    data = data[3:]
                if data.startswith(b"From "):
                    ours = our_messages(tool, path)
                else:
                    with tempfile.NamedTemporaryFile(suffix=".mbx", delete=False) as t:
                        t.write(SEPARATOR + data)
                    try:
                        ours = our_messages(tool, t.name)
                    finally:
                        os.unlink(t.name)
                try:
                    theirs = python_messages(path, data)
                except Exception as e:  # Python cannot read it: nothing to compare
                    print("python cannot read %s: %s" % (rel, e))
                    continue
                if len(ours) != len(theirs):
                    mismatches.append(("%s#count" % rel, "ours=%d python=%d" % (len(ours), len(theirs))))
                for i, (o, p) in enumerate(zip(ours, theirs)):
                    checked += 1
                    for field in ("subject", "address", "name", "date", "body"):
                        if not same(field, o[field], p[field]):
                            mismatches.append(("%s#%d %s" % (rel, i, field),
                                               "ours=%r python=%r" % (o[field], p[field])))
    for key, detail in mismatches:
        reason = known.get(key)
        print("%s %s: %s" % ("known" if reason else "MISMATCH", key, detail) + (" -- " + reason if reason else ""))
        if not reason:
            unexpected.append(key)
    print("%d messages compared, %d mismatches, %d not listed as known" % (checked, len(mismatches), len(unexpected)))
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
