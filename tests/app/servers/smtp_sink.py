#!/usr/bin/python3
"""A local SMTP sink for the sharing tests, on 127.0.0.1 and a free port that it prints first.

Every message is decoded and written to the --out folder as JSON: envelope recipients, the To
and Subject headers, the text body, each attachment's file name and sha256, and whether the
message as received was plain 7-bit ASCII. With --reject
it answers 550 to every recipient.
"""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import socket
import sys
import threading

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, out, reject):
        self.out = out
        self.reject = reject
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject:
            return "550 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        info = {"from": envelope.mail_from, "rcpt": envelope.rcpt_tos, "to": str(message["To"]),
                "subject": str(message["Subject"]), "body": None, "attachments": [],
                "ascii": all(byte < 128 for byte in envelope.content)}
        for part in message.walk():
            if part.get_content_maintype() == "multipart":
                continue
            if part.get_filename():
                data = part.get_payload(decode=True)
                info["attachments"].append({"name": part.get_filename(),
                                            "sha256": hashlib.sha256(data).hexdigest()})
            elif part.get_content_type() == "text/plain" and info["body"] is None:
                info["body"] = part.get_content().replace("\r\n", "\n")
        self.count += 1
        path = os.path.join(self.out, "message%d.json" % self.count)
        with open(path + ".part", "w") as f:
            json.dump(info, f)
        os.rename(path + ".part", path)
        return "250 Message accepted"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--reject", action="store_true")
    args = parser.parse_args()
    port = free_port()
    controller = Controller(Sink(args.out, args.reject), hostname="127.0.0.1", port=port)
    controller.start()
    print(port, flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
