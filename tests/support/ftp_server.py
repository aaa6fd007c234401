#!/usr/bin/python3
"""A real FTP server for the interop tests: pyftpdlib on 127.0.0.1 at a free
port. Usage: ftp_server.py PORTFILE LOGFILE ROOT USER PASSWORD [OPTION...]

Serves the directory ROOT to USER (password PASSWORD) with every right,
active mode only (PORT to the client's own address), writes the port it
listens on to PORTFILE once it listens, logs to LOGFILE and runs until
killed.

Options:
  --commands   logs every command the client sends as "CMD <line>"
  --slow       sends and receives file data at 256 KB a second
  --readonly   USER may list and fetch but not store, delete or make
               anything (a store is refused with 550)
  --dos        lists directories in the style of a Windows server
               ("03-14-24  09:26AM       <DIR>          name") instead of
               the Unix long format; NLST stays a list of names
"""

import logging
import os
import sys

import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def write_atomically(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


class DosFS(AbstractedFS):
    """Lists a directory as a Windows server does."""

    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            try:
                st = self.lstat(os.path.join(basedir, name))
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime("%m-%d-%y  %I:%M%p", time.localtime(st.st_mtime))
            if self.isdir(os.path.join(basedir, name)):
                line = "%s       <DIR>          %s\r\n" % (stamp, name)
            else:
                line = "%s %20d %s\r\n" % (stamp, st.st_size, name)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


def main():
    port_file, log_file, root, user, password = sys.argv[1:6]
    options = sys.argv[6:]
    logging.basicConfig(filename=log_file, level=logging.INFO)
    authorizer = DummyAuthorizer()
    perm = "elr" if "--readonly" in options else "elradfmwMT"
    authorizer.add_user(user, password, root, perm=perm)

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if "--commands" in options:
                logging.info("CMD %s", "PASS ***" if cmd == "PASS" else line)
            return FTPHandler.pre_process_command(self, line, cmd, arg)

    if "--slow" in options:
        class SlowDTP(ThrottledDTPHandler):
            read_limit = 256 * 1024
            write_limit = 256 * 1024

        Handler.dtp_handler = SlowDTP
    if "--dos" in options:
        Handler.abstracted_fs = DosFS
    Handler.authorizer = authorizer
    # Names go as the bytes they are on disk, UTF-8 or not, as a server of
    # Latin-1 files sends them.
    Handler.unicode_errors = "surrogateescape"
    Handler.permit_foreign_addresses = False
    Handler.permit_privileged_ports = False
    # A refused password is answered at once: the tests wait for it.
    Handler.auth_failed_timeout = 0.1
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    write_atomically(port_file, str(port).encode())
    server.serve_forever()


main()
