#!/usr/bin/python3
"""An FTP server on 127.0.0.1 for the FTP client's tests (pyftpdlib).

Serves ROOT to one user whose name and password come from the environment (FTP_TEST_USER,
FTP_TEST_PASSWORD), so that no password shows in a process list. Prints "PORT <n>" on standard
output once it listens, then serves until it is killed.

Options shape the server the way the client meets servers in the field:
  --listing unix|iis   the LIST format (iis: the Windows server's format, and no MLSD)
  --encoding utf8|cp1252  names on the wire; cp1252 also drops UTF8 from FEAT
Files whose names begin with "stall" send their first 64 KiB and then stop sending without
closing; files whose names begin with "cut" send their first 64 KiB and then end the data
connection as if complete.
"""

import argparse
import logging
import os
import sys
import time

from pyftpdlib.handlers import asynchat
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

FIRST_PART = 65536


class ShapedFile:
    """A file whose reads stall or end early after the first part."""

    def __init__(self, f, shape):
        self._f = f
        self._shape = shape
        self._sent = 0

    def read(self, n=-1):
        if self._sent >= FIRST_PART:
            if self._shape == "stall":
                time.sleep(3600)
            return b""
        data = self._f.read(min(n, FIRST_PART - self._sent) if n > 0 else FIRST_PART)
        self._sent += len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._f, name)


def recoded(lines, encoding):
    for line in lines:
        yield line if encoding == "utf8" else line.decode("utf8").encode(encoding, "replace")


class ShapingFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        return recoded(super().format_list(basedir, listing, ignore_err), self.cmd_channel.encoding)

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        return recoded(super().format_mlsx(basedir, listing, perms, facts, ignore_err),
                       self.cmd_channel.encoding)

    def open(self, filename, mode):
        f = super().open(filename, mode)
        base = os.path.basename(filename)
        for shape in ("stall", "cut"):
            if "r" in mode and base.startswith(shape):
                return ShapedFile(f, shape)
        return f


class IisFS(ShapingFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            st = os.lstat(os.path.join(basedir, name))
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
            if os.path.isdir(os.path.join(basedir, name)):
                field = "<DIR>".ljust(20)
            else:
                field = str(st.st_size).rjust(20)
            line = "%s %s %s\r\n" % (stamp, field, name)
            yield line.encode(self.cmd_channel.encoding, "replace")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--listing", choices=("unix", "iis"), default="unix")
    p.add_argument("--encoding", choices=("utf8", "cp1252"), default="utf8")
    a = p.parse_args()
    logging.basicConfig(level=logging.WARNING)

    authorizer = DummyAuthorizer()
    authorizer.add_user(os.environ["FTP_TEST_USER"], os.environ["FTP_TEST_PASSWORD"], a.root,
                        perm="elradfmwMT")
    encoding = a.encoding

    class Handler(FTPHandler):
        abstracted_fs = IisFS if a.listing == "iis" else ShapingFS
        banner = "test server ready"
        proto_cmds = dict(FTPHandler.proto_cmds)
        if a.listing == "iis":
            for cmd in ("MLSD", "MLST"):
                proto_cmds.pop(cmd, None)

        def decode(self, data):
            return data.decode(encoding, self.unicode_errors)

        def push(self, s):
            # Replies carry names too: encode them as the listing does.
            asynchat.async_chat.push(self, s.encode(encoding, "replace"))

        def ftp_FEAT(self, line):
            if encoding == "utf8":
                return super().ftp_FEAT(line)
            self.push("211-Features supported:\r\n SIZE\r\n MDTM\r\n")
            self.respond("211 End FEAT.")

    Handler.authorizer = authorizer
    Handler.encoding = encoding
    Handler.timeout = 60
    Handler.use_sendfile = False
    server = ThreadedFTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 32
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
