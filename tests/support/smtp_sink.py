#!/usr/bin/python3
"""A real SMTP server for the interop tests: aiosmtpd on 127.0.0.1 at a free
port. Usage: smtp_sink.py PORTFILE DIRECTORY

Writes the port it listens on to PORTFILE, then each message it accepts to
DIRECTORY as <n>.eml (the data exactly as received, dot-stuffing undone) and
<n>.env (the envelope: "MAIL FROM:<...>" and one "RCPT TO:<...>" per
recipient, one per line); the .env file appears last. Runs until killed.
"""

import asyncio
import os
import sys

from aiosmtpd.smtp import SMTP


def write_atomically(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.rename(path + ".part", path)


class Sink:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        write_atomically(base + ".eml", envelope.original_content)
        lines = ["MAIL FROM:<%s>" % envelope.mail_from]
        lines += ["RCPT TO:<%s>" % r for r in envelope.rcpt_tos]
        write_atomically(base + ".env", ("\n".join(lines) + "\n").encode())
        return "250 2.0.0 Ok: queued as %d" % self.count


async def main():
    port_file, directory = sys.argv[1], sys.argv[2]
    sink = Sink(directory)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(sink, hostname="mx.test"), "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    write_atomically(port_file, str(port).encode())
    await server.serve_forever()


asyncio.run(main())
