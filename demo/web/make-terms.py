#!/usr/bin/env python3
"""Writes the demo's terms of service as small PDF files (standard library only).

The About window links to <platform address>/<terms link>.pdf, with the terms link of the
installation's language ("Terms of Service", "服务条款"); both files hold the same text.
Run from anywhere: python3 demo/web/make-terms.py
"""
import os

WEB = os.path.dirname(os.path.abspath(__file__))

LINES = [
    (20, "Korvel Demo - Terms of Service"),
    (11, ""),
    (11, "This is the demonstration service that ships with the Korvel client."),
    (11, "It runs on your own computer and keeps no data beyond the files in its folder."),
    (11, ""),
    (11, "1. The demo service is meant for trying the client out and for its tests."),
    (11, "2. Any user name logs in with the password \"demo\"; no account is created."),
    (11, "3. Video, reports and messages shown by the demo are invented examples."),
    (11, "4. The service answers only on the loopback address of this computer."),
    (11, ""),
    (11, "The terms of the real service are published by its operator."),
]


def pdf_text(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def content_stream():
    ops = ["BT", "72 760 Td"]
    for size, text in LINES:
        ops.append("/F1 %d Tf" % size)
        ops.append("(%s) Tj" % pdf_text(text))
        ops.append("0 -%d Td" % (size + 10))
    ops.append("ET")
    return "\n".join(ops).encode("latin-1")


def write_pdf(path):
    stream = content_stream()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 842] "
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


for name in ("Terms of Service", "服务条款"):
    write_pdf(os.path.join(WEB, name + ".pdf"))
