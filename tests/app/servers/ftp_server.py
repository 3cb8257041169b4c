#!/usr/bin/python3
"""A local FTP server for the sharing tests, on 127.0.0.1 and a free port that it prints first.

Modes: a normal account, a read-only account, a server that drops the control connection when
asked to store a file, one that accepts connections and never greets, and one that requires
TLS with a certificate made at start (written to the --tls path for the client to trust).
Hostile and slow modes: uploads read at a throttled rate, a data connection that stops reading
or a connection dropped part-way through the first upload, an upload cut short and answered as
complete, an upload refused part-way with a given reply, a command never answered, SIZE
answered with given text, listings of given bytes, without end, or dripping a byte at a time.
Every command line can be logged to a file (the password masked).
"""
import argparse
import socket
import sys
import tempfile
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def make_certificate(cert_path):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int(time.time()))
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    cert_pem = crypto.dump_certificate(crypto.FILETYPE_PEM, cert)
    with open(cert_path, "wb") as f:
        f.write(cert_pem)
    both = tempfile.NamedTemporaryFile(suffix=".pem", delete=False)
    both.write(cert_pem + crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    both.close()
    return both.name


class EarlyTlsData(TLS_DTPHandler):
    """A data connection whose client starts TLS before sending the command (as libcurl does):
    the handshake is read at once instead of the connection being taken for a closed one."""

    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


def silent_server():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


class Endless:
    """A listing producer that never runs out of lines."""

    def more(self):
        return b"type=file;size=1; endless-listing-line.zip\r\n" * 256


class Drip:
    """A listing producer that sends one byte every 0.4 seconds."""

    def more(self):
        time.sleep(0.4)
        return b"x"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root")
    parser.add_argument("--user", default="loomwright")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--readonly", action="store_true")
    parser.add_argument("--drop-on-stor", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--tls", metavar="CERT_PATH")
    parser.add_argument("--log", metavar="PATH")
    parser.add_argument("--throttle", type=int, default=0, metavar="BYTES_PER_SECOND")
    parser.add_argument("--stall-after", type=int, default=0, metavar="BYTES")
    parser.add_argument("--drop-after", type=int, default=0, metavar="BYTES")
    parser.add_argument("--short-store", type=int, default=0, metavar="BYTES",
                        help="keep only this many bytes of an upload, then answer 226")
    parser.add_argument("--refuse-after", type=int, default=0, metavar="BYTES")
    parser.add_argument("--refuse-reply", default="452 Insufficient storage space",
                        help="the reply on the control connection when --refuse-after cuts an upload")
    parser.add_argument("--silent-command", metavar="VERB")
    parser.add_argument("--size-reply", metavar="TEXT", help="Python escapes allowed")
    parser.add_argument("--listing", metavar="PATH", help="bytes sent for MLSD and LIST")
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--endless-listing", action="store_true")
    parser.add_argument("--drip-listing", action="store_true")
    args = parser.parse_args()
    if args.silent:
        silent_server()
        return

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr" if args.readonly else "elradfmwMT")
    base = TLS_FTPHandler if args.tls else FTPHandler

    drops = [1 if args.drop_after else 0]

    class Data(ThrottledDTPHandler):
        read_limit = args.throttle
        # Small reads keep a throttled transfer smooth.
        ac_in_buffer_size = 4096 if args.throttle else 65536
        received = 0
        stalled = False
        cut = False

        def recv(self, buffer_size):
            chunk = super().recv(buffer_size)
            if self.cut:
                return b""
            if args.short_store and self.received + len(chunk) >= args.short_store:
                # The rest is never read; the transfer is reported complete all the same.
                chunk = chunk[:args.short_store - self.received]
                self.cut = True
                self.ioloop.call_later(0, self.handle_close)
            if args.refuse_after and self.received + len(chunk) >= args.refuse_after:
                # The data connection is reset with unread bytes, the refusal said on the control one.
                self.cut = True
                self._resp = (args.refuse_reply, lambda message: None)
                self.ioloop.call_later(0, self.close)
            self.received += len(chunk)
            if args.stall_after and self.received >= args.stall_after:
                self.stalled = True
            if drops[0] and self.received >= args.drop_after:
                drops[0] = 0
                self.ioloop.call_later(0, self.cmd_channel.close)
            return chunk

        def readable(self):
            return not self.stalled and not self.cut and super().readable()

    def listing(handler, cmd, real, path):
        if args.listing:
            with open(args.listing, "rb") as f:
                return handler.push_dtp_data(f.read(), cmd=cmd)
        if args.endless_listing:
            return handler.push_dtp_data(Endless(), isproducer=True, cmd=cmd)
        if args.drip_listing:
            return handler.push_dtp_data(Drip(), isproducer=True, cmd=cmd)
        return real(path)

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            if args.log:
                with open(args.log, "a") as f:
                    f.write(("PASS ****" if cmd == "PASS" else line) + "\n")
            if cmd == args.silent_command:
                return None
            return super().pre_process_command(line, cmd, arg)

        def ftp_STOR(self, file, mode="w"):
            if args.drop_on_stor:
                self.close()
                return None
            return super().ftp_STOR(file, mode)

        def ftp_SIZE(self, path):
            if args.size_reply is not None:
                self.respond(args.size_reply.encode().decode("unicode_escape"))
                return None
            return super().ftp_SIZE(path)

        def ftp_MLSD(self, path):
            if args.no_mlsd:
                self.respond("500 Command not understood.")
                return None
            return listing(self, "MLSD", super().ftp_MLSD, path)

        def ftp_LIST(self, path):
            return listing(self, "LIST", super().ftp_LIST, path)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    if not args.tls:
        Handler.dtp_handler = Data
    if args.tls:
        Handler.certfile = make_certificate(args.tls)
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        Handler.dtp_handler = EarlyTlsData
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
