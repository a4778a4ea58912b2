#!/usr/bin/env python3
"""Writes a deterministic mixed message corpus for the end-to-end benchmarks.

    bench/gen_corpus.py N [OUT_DIR]      (OUT_DIR default: /tmp/vn_corpus_N)

About 71 % of the messages are mail to and from the owner (owner@example.com),
29 % are news articles spread over a few hundred newsgroups with a skewed size
distribution (a few big groups, a long tail of small ones). Body sizes are
log-normal around 4 KB (300 bytes to 120 KB), text drawn from a generated
vocabulary with a Zipf distribution, so there are very common and very rare
words; some mail is multipart with an HTML alternative, some quoted-printable.

The same messages are written twice:
  OUT_DIR/mbox/mail.mbox, OUT_DIR/mbox/news.mbox   Unix mailboxes for vrnolt-cli
  OUT_DIR/maildir/{cur,new,tmp}                     one file per message for mu
and OUT_DIR/queries.txt names the words the query benchmark looks for (a rare
word, a common word, and a phrase that occurs in about 1 % of the messages).
The output depends only on N.
"""
import bisect
import os
import random
import sys

MAIL_SHARE = 0.71
GROUPS = 300
PHRASE = ("quarterly", "harvest", "ledger")

CONSONANTS = "bcdfghjklmnprstvwz"
VOWELS = "aeiou"


def make_vocabulary(rnd, size):
    words, seen = [], set()
    while len(words) < size:
        syllables = 1 + min(4, int(rnd.expovariate(0.8)))
        w = "".join(rnd.choice(CONSONANTS) + rnd.choice(VOWELS) + (rnd.choice(CONSONANTS) if rnd.random() < 0.3 else "")
                    for _ in range(syllables))
        if w not in seen and w not in PHRASE:
            seen.add(w)
            words.append(w)
    return words


def zipf_cumulative(n, s=1.07):
    total, cum = 0.0, []
    for k in range(1, n + 1):
        total += 1.0 / k ** s
        cum.append(total)
    return cum


class Picker:
    def __init__(self, rnd, items, cum):
        self.rnd, self.items, self.cum = rnd, items, cum

    def __call__(self):
        return self.items[bisect.bisect_left(self.cum, self.rnd.random() * self.cum[-1])]


def body_text(rnd, pick, length, with_phrase):
    lines, line, size = [], [], 0
    sentence = 0
    while size < length:
        w = pick()
        if sentence == 0:
            w = w.capitalize()
        sentence += 1
        if sentence > 6 and rnd.random() < 0.15:
            w += "."
            sentence = 0
        line.append(w)
        size += len(w) + 1
        if sum(len(x) + 1 for x in line) > 68:
            lines.append(" ".join(line))
            line = []
            if rnd.random() < 0.08:
                lines.append("")
    if line:
        lines.append(" ".join(line))
    if with_phrase:
        at = rnd.randrange(len(lines))
        lines.insert(at, "see the " + " ".join(PHRASE) + " for details")
    return "\n".join(lines) + "\n"


def quoted_printable(text):
    out = []
    for line in text.split("\n"):
        line = line.replace("=", "=3D")
        while len(line) > 75:
            out.append(line[:75] + "=")
            line = line[75:]
        out.append(line)
    return "\n".join(out)


DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    n = int(sys.argv[1])
    out = sys.argv[2] if len(sys.argv) > 2 else f"/tmp/vn_corpus_{n}"
    rnd = random.Random(16_2026)
    vocab = make_vocabulary(rnd, 40_000)
    pick = Picker(rnd, vocab, zipf_cumulative(len(vocab)))
    hier = ["comp", "rec", "sci", "alt", "soc", "misc", "news", "talk"]
    groups = sorted({f"{rnd.choice(hier)}.{rnd.choice(vocab[200:3000])}.{rnd.choice(vocab[200:3000])}"
                     for _ in range(GROUPS)})
    pick_group = Picker(rnd, groups, zipf_cumulative(len(groups), 0.9))
    people = [(f"{vocab[300 + 2 * k].capitalize()} {vocab[301 + 2 * k].capitalize()}",
               f"{vocab[300 + 2 * k]}.{vocab[301 + 2 * k]}@host{k % 37}.example.net") for k in range(800)]

    os.makedirs(f"{out}/mbox", exist_ok=True)
    for sub in ("cur", "new", "tmp"):
        os.makedirs(f"{out}/maildir/{sub}", exist_ok=True)
    mail = open(f"{out}/mbox/mail.mbox", "w", encoding="utf-8", newline="\n")
    news = open(f"{out}/mbox/news.mbox", "w", encoding="utf-8", newline="\n")
    total_bytes = 0
    used_groups = set()
    for i in range(n):
        is_news = rnd.random() >= MAIL_SHARE
        name, addr = people[rnd.randrange(len(people))]
        year, month, day = 1996 + rnd.randrange(20), rnd.randrange(12), 1 + rnd.randrange(28)
        hh, mm, ss = rnd.randrange(24), rnd.randrange(60), rnd.randrange(60)
        date = f"{DAYS[rnd.randrange(7)]}, {day} {MONTHS[month]} {year} {hh:02d}:{mm:02d}:{ss:02d} +0000"
        subject = ("Re: " if rnd.random() < 0.4 else "") + " ".join(pick() for _ in range(2 + rnd.randrange(5)))
        length = int(min(120_000, max(300, rnd.lognormvariate(7.95, 0.9))))
        text = body_text(rnd, pick, length, rnd.random() < 0.01)
        h = []
        outgoing = not is_news and rnd.random() < 0.3
        if is_news:
            group = pick_group()
            used_groups.add(group)
            h.append(f"From: {name} <{addr}>")
            h.append(f"Newsgroups: {group}")
        elif outgoing:
            h.append("From: Bench Owner <owner@example.com>")
            h.append(f"To: {name} <{addr}>")
        else:
            h.append(f"From: {name} <{addr}>")
            h.append("To: Bench Owner <owner@example.com>")
        h.append(f"Subject: {subject}")
        h.append(f"Date: {date}")
        h.append(f"Message-ID: <{i}.{year}@bench.example.org>")
        if i > 0 and rnd.random() < 0.4:
            h.append(f"References: <{rnd.randrange(i)}.bench@example.org>")
        h.append("MIME-Version: 1.0")
        kind = rnd.random()
        if kind < 0.2 and not is_news:
            b = f"alt{i}"
            h.append(f'Content-Type: multipart/alternative; boundary="{b}"')
            html = "<html><body><p>" + text.replace("\n\n", "</p><p>") + "</p></body></html>\n"
            body = (f"This is a multi-part message in MIME format.\n--{b}\n"
                    "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
                    f"{quoted_printable(text)}\n--{b}\nContent-Type: text/html; charset=utf-8\n\n{html}--{b}--\n")
        elif kind < 0.4:
            h.append("Content-Type: text/plain; charset=utf-8")
            h.append("Content-Transfer-Encoding: quoted-printable")
            body = quoted_printable(text) + "\n"
        else:
            h.append("Content-Type: text/plain; charset=utf-8")
            body = text
        message = "\n".join(h) + "\n\n" + body
        if not message.endswith("\n"):
            message += "\n"
        sender = "owner@example.com" if outgoing else addr
        envelope = f"From {sender} {DAYS[rnd.randrange(7)]} {MONTHS[month]} {day:2d} {hh:02d}:{mm:02d}:{ss:02d} {year}\n"
        (news if is_news else mail).write(envelope + message + "\n")
        with open(f"{out}/maildir/cur/{1_000_000_000 + i}.{i}.bench:2,S", "w", encoding="utf-8",
                  newline="\n") as f:
            f.write(message)
        total_bytes += len(message)
    mail.close()
    news.close()
    with open(f"{out}/queries.txt", "w") as q:
        def word_from(k):  # the first word of four letters or more from rank k on
            return next(w for w in vocab[k:] if len(w) >= 4)
        q.write(f"common {word_from(3)}\nrare {word_from(9000)}\nsecond {word_from(40)}\nthird {word_from(120)}\n")
        q.write(f"phrase {' '.join(PHRASE)}\n")
    print(f"{n} messages, {total_bytes / 1e6:.1f} MB, {len(used_groups)} newsgroups, in {out}")


if __name__ == "__main__":
    main()
