#!/usr/bin/python3
"""A scripted line server for the sharing tests' hostile and slow servers (FTP or SMTP control
talk only), on 127.0.0.1 and a free port that it prints first.

It greets with --greeting, then answers each line by its first word: --reply VERB=TEXT gives
the answer to VERB (TEXT may hold several lines separated by "\\n"), any other gets --default.
Each answer waits --delay seconds first. After the answer to DATA the lines up to "." are the
message; the answer to "." is the --reply for ".". A connection ends after QUIT.
"""
import argparse
import socket
import sys
import threading
import time


def serve(connection, args, replies):
    def answer(text):
        time.sleep(args.delay)
        connection.sendall("".join(line + "\r\n" for line in text.split("\\n")).encode())

    with connection:
        stream = connection.makefile("rb")
        answer(args.greeting)
        in_data = False
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            if in_data:
                if line == ".":
                    in_data = False
                    answer(replies.get(".", "250 accepted"))
                continue
            verb = line.split(" ", 1)[0].upper()
            answer(replies.get(verb, args.default))
            if verb == "DATA":
                in_data = True
            if verb == "QUIT":
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--greeting", default="220 ready")
    parser.add_argument("--reply", action="append", default=[])
    parser.add_argument("--default", default="502 not here")
    parser.add_argument("--delay", type=float, default=0.0)
    args = parser.parse_args()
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
