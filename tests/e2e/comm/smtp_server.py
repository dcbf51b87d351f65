#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for the mail client's tests (aiosmtpd).

Logins (AUTH LOGIN and PLAIN) are checked against SMTP_TEST_USER / SMTP_TEST_PASSWORD from the
environment, never from the command line. Prints "PORT <n>" once it listens, then serves until
it is killed.

  --store DIR       each message as DIR/<n>.eml, its envelope as DIR/<n>.json; every
                    connection adds a line to DIR/connections.log
  --maildir DIR     also delivers each message into the maildir DIR (new/)
  --tls MODE        none, starttls (offered, required before AUTH) or implicit (TLS from the
                    first byte); --cert and --key name the certificate
  --refuse ADDR     answers RCPT TO:<ADDR> with 550
  --port N          listen there instead of a free port
"""

import argparse
import json
import os
import socket
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Store:
    def __init__(self, folder, maildir, refuse):
        self.folder = folder
        self.maildir = maildir
        self.refuse = refuse
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse and address.lower() == self.refuse.lower():
            return "550 5.1.1 Empfänger unbekannt"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        data = envelope.original_content or envelope.content
        with open(os.path.join(self.folder, "%d.eml" % n), "wb") as f:
            f.write(data)
        with open(os.path.join(self.folder, "%d.json" % n), "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "authenticated": bool(session.authenticated)}, f)
        if self.maildir:
            name = "%d.%d.test" % (time.time(), n)
            tmp = os.path.join(self.maildir, "tmp", name)
            with open(tmp, "wb") as f:
                f.write(data)
            os.rename(tmp, os.path.join(self.maildir, "new", name))
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login.decode() == os.environ["SMTP_TEST_USER"]
          and auth_data.password.decode() == os.environ["SMTP_TEST_PASSWORD"])
    return AuthResult(success=ok, handled=False)


class TestController(Controller):
    log_path = None

    def factory(self):
        # one server object per connection (STARTTLS keeps it)
        with open(self.log_path, "a") as f:
            f.write("connect\n")
        return SMTP(self.handler, **self.SMTP_kwargs)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--store", required=True)
    p.add_argument("--maildir")
    p.add_argument("--tls", choices=("none", "starttls", "implicit"), default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--refuse")
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()

    TestController.log_path = os.path.join(a.store, "connections.log")
    context = None
    if a.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)
    # With TLS from the first byte the server does not know it is secured; AUTH is offered there.
    kwargs = dict(authenticator=authenticator, auth_require_tls=a.tls == "starttls",
                  auth_required=False)
    if a.tls == "starttls":
        kwargs.update(tls_context=context, require_starttls=False)
    port = a.port or free_port()
    controller = TestController(Store(a.store, a.maildir, a.refuse), hostname="127.0.0.1",
                                port=port, ssl_context=context if a.tls == "implicit" else None,
                                server_hostname="localhost", **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())
