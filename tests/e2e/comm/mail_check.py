#!/usr/bin/python3
"""Reads a received message with Python's email package, as an independent reader of what the
mail client sent, and prints what it found as JSON: the decoded headers, and one entry per
leaf part (type, charset, disposition, file name, Content-ID, the decoded text, or the SHA-256
of the decoded bytes). With --extract DIR each part with a file name is written there.

    mail_check.py MESSAGE [--extract DIR]
"""

import email
import email.policy
import hashlib
import json
import os
import sys


def main():
    path = sys.argv[1]
    extract = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--extract" else None
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)
    out = {
        "defects": [type(d).__name__ for d in msg.defects],
        "headers": {k: str(v) for k, v in msg.items()},
        "content_type": msg.get_content_type(),
        "structure": [],
        "parts": [],
    }
    for part in msg.walk():
        out["structure"].append(part.get_content_type())
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "disposition": part.get_content_disposition(),
            "filename": part.get_filename(),
            "content_id": part.get("Content-ID"),
            "sha256": hashlib.sha256(payload).hexdigest(),
            "size": len(payload),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        if extract and entry["filename"]:
            with open(os.path.join(extract, entry["filename"]), "wb") as f:
                f.write(payload)
        out["parts"].append(entry)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
