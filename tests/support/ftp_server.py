#!/usr/bin/python3
"""A real FTP server for the interop tests: pyftpdlib on 127.0.0.1 at a free
port. Usage: ftp_server.py PORTFILE LOGFILE ROOT USER PASSWORD

Serves the directory ROOT to USER (password PASSWORD) with every right,
active mode only (PORT to the client's own address), writes the port it
listens on to PORTFILE once it listens, logs to LOGFILE and runs until
killed.
"""

import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def write_atomically(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


def main():
    port_file, log_file, root, user, password = sys.argv[1:6]
    logging.basicConfig(filename=log_file, level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.permit_foreign_addresses = False
    Handler.permit_privileged_ports = False
    # A refused password is answered at once: the tests wait for it.
    Handler.auth_failed_timeout = 0.1
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    write_atomically(port_file, str(port).encode())
    server.serve_forever()


main()
