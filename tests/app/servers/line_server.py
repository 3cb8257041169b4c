#!/usr/bin/python3
"""A scripted line server for the sharing tests' hostile and slow servers (FTP or SMTP control
talk only), on 127.0.0.1 and a free port that it prints first.

It greets with --greeting, then answers each line by its first word: --reply VERB=TEXT gives
the answer to VERB (TEXT may hold several lines separated by "\\n"), any other gets --default;
a --silent VERB is never answered. Each answer waits --delay seconds first. After the answer to
DATA the lines up to "." are the message, read at --read-rate bytes a second (no limit when 0)
and no further once --stall-data-after bytes have come; the answer to "." is the --reply for
".". With --out, every message goes to that file (the last one kept), and every command line,
one per line, to the same path with ".commands" added. A connection ends after QUIT.
"""
import argparse
import os
import socket
import sys
import threading
import time


def serve(connection, args, replies):
    def answer(text):
        time.sleep(args.delay)
        connection.sendall("".join(line + "\r\n" for line in text.split("\\n")).encode())

    def note(line):
        if args.out:
            with open(args.out + ".commands", "a") as f:
                f.write(line + "\n")

    with connection:
        stream = connection.makefile("rb", buffering=4096)
        answer(args.greeting)
        in_data = False
        message = bytearray()
        started = 0.0
        for raw in stream:
            if in_data:
                message += raw
                if args.stall_data_after and len(message) >= args.stall_data_after:
                    time.sleep(3600)
                if args.read_rate:
                    ahead = started + len(message) / args.read_rate - time.monotonic()
                    if ahead > 0:
                        time.sleep(ahead)
                if raw.rstrip(b"\r\n") == b".":
                    in_data = False
                    if args.out:
                        with open(args.out + ".part", "wb") as f:
                            f.write(message)
                        os.replace(args.out + ".part", args.out)
                    answer(replies.get(".", "250 accepted"))
                continue
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            note(line)
            verb = line.split(" ", 1)[0].upper()
            if verb in args.silent:
                continue
            answer(replies.get(verb, args.default))
            if verb == "DATA":
                in_data = True
                message = bytearray()
                started = time.monotonic()
            if verb == "QUIT":
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--greeting", default="220 ready")
    parser.add_argument("--reply", action="append", default=[])
    parser.add_argument("--default", default="502 not here")
    parser.add_argument("--silent", action="append", default=[], metavar="VERB")
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--read-rate", type=float, default=0.0, metavar="BYTES_PER_SECOND")
    parser.add_argument("--stall-data-after", type=int, default=0, metavar="BYTES")
    parser.add_argument("--out", metavar="PATH")
    args = parser.parse_args()
    args.silent = [verb.upper() for verb in args.silent]
    replies = dict(item.split("=", 1) for item in args.reply)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, args, replies), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
