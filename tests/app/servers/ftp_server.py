#!/usr/bin/python3
"""A local FTP server for the sharing tests, on 127.0.0.1 and a free port that it prints first.

Modes: a normal account, a read-only account, a server that drops the control connection when
asked to store a file, one that accepts connections and never greets, and one that requires
TLS with a certificate made at start (written to the --tls path for the client to trust).
"""
import argparse
import socket
import sys
import tempfile
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root")
    parser.add_argument("--user", default="loomwright")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--readonly", action="store_true")
    parser.add_argument("--drop-on-stor", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--tls", metavar="CERT_PATH")
    args = parser.parse_args()
    if args.silent:
        silent_server()
        return

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr" if args.readonly else "elradfmwMT")
    base = TLS_FTPHandler if args.tls else FTPHandler

    class Handler(base):
        def ftp_STOR(self, file, mode="w"):
            if args.drop_on_stor:
                self.close()
                return
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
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
