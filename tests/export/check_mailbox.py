#!/usr/bin/env python3
"""Reads an exported mbox file and a directory of .eml files with Python's
mailbox and email packages and compares them with the mailbox the archive
was filled from: the same number of messages with the same sender
addresses and dates, and subjects as the archive keeps them (to the
minute; the subject without its reply prefix and cut at 50 characters, so
the exported subject must occur in the original one). The mbox and the
.eml files must carry the same texts.

usage: check_mailbox.py ORIGINAL.mbox EXPORTED.mbox EML_DIRECTORY
Exits 0 when all agree, 1 with the differences on stdout."""

import email.policy
import email.utils
import mailbox
import os
import sys


def text_of(msg):
    part = msg.get_body(preferencelist=("plain",)) if hasattr(msg, "get_body") else None
    if part is None:
        return ""
    try:
        content = part.get_content()
    except Exception:
        return ""
    return "\n".join(line.rstrip() for line in content.replace("\r\n", "\n").rstrip().split("\n"))


def summary(msg):
    subject = " ".join(str(msg.get("Subject", "")).split())
    _, address = email.utils.parseaddr(str(msg.get("From", "")))
    parsed = email.utils.parsedate(str(msg.get("Date", "")))
    when = tuple(parsed[:5]) if parsed else None
    return (when, address.lower(), subject)


def load_mbox(path):
    box = mailbox.mbox(path, factory=lambda f: email.message_from_binary_file(f, policy=email.policy.default))
    return [m for m in box]


def main():
    original, exported, eml_dir = sys.argv[1:4]
    want = sorted(summary(m) for m in load_mbox(original))
    got_mbox = load_mbox(exported)
    got_eml = []
    for name in sorted(os.listdir(eml_dir)):
        with open(os.path.join(eml_dir, name), "rb") as f:
            got_eml.append(email.message_from_binary_file(f, policy=email.policy.default))
    bad = 0
    for label, got in (("mbox", got_mbox), ("eml", got_eml)):
        have = sorted(summary(m) for m in got)
        if len(have) != len(want):
            print(f"{label}: {len(have)} messages, the original has {len(want)}")
            bad += 1
            continue
        for w, h in zip(want, have):
            if w[:2] != h[:2] or not h[2] or h[2] not in w[2]:
                print(f"{label}: {h} differs from {w}")
                bad += 1
    # The mbox and the .eml files carry the same texts.
    texts_mbox = sorted(text_of(m) for m in got_mbox)
    texts_eml = sorted(text_of(m) for m in got_eml)
    if texts_mbox != texts_eml:
        print("the texts of the mbox and of the .eml files differ")
        bad += 1
    if not any(texts_mbox):
        print("no texts were read")
        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
