#!/usr/bin/python3
"""The demo provider: Wendaro against servers of its own, on 127.0.0.1 only.

Usage: demo.py --build-dir DIR [--program COMMAND ...] [--keep]

Starts, each at a free loopback port:
  - the account service (wendaro-provider-sim from the build) for the user
    jdoe with the password secret, with a message of the day;
  - a POP3 server (dovecot) holding a few sample messages for jdoe, one
    with a picture and a text file attached;
  - an SMTP sink (aiosmtpd) that keeps what it is sent under the demo folder;
  - an FTP server (pyftpdlib): anonymous, or jdoe with the password secret;
  - an IRC server (ngircd);
  - a news server (INN: innd and its reader server nnrpd) with three groups
    and the fixture articles of tests/fixtures/news/articles;
  - a web server with a small site;
  - a Telnet host (inetutils-telnetd) running a small menu, not a login or a
    shell, listed in the Telnet window's host list.

Then it makes a temporary home (WENDARO_HOME) whose provider configuration
names 127.0.0.1, with [Winsock] InitType=None (no dial-up), and runs the
program there with WENDARO_PORTMAP pointing the well-known ports (1001, 110,
25, 21, 80, 6667, 119, 23) at the servers. When the program ends, or the demo is
interrupted, every server is stopped and the temporary folder removed
(--keep leaves the folder). --login-pieces N makes the account service answer
in pieces of N bytes, so that the login takes some seconds.

--program runs another command in the program's place, with the same
environment (the end-to-end test uses it); everything after it is its
command line. A server whose package is missing is left out with a note.
Prints one line per server: "demo: <name> 127.0.0.1:<port> pid <pid>" (the
pid of a server that runs inside this process is this process's).
"""

import argparse
import asyncio
import http.server
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import warnings

USER = "jdoe"
PASSWORD = "secret"
DOMAIN = "demo.wendaro.test"
IRC_NETWORK = "Wendaro Demo IRC"
IRC_NETWORK_NAME = "demo"

MOTD = """Welcome to the Wendaro demo provider.

Everything here runs on this machine (127.0.0.1): the account service,
mail (POP3 and SMTP), FTP, IRC, news and a small web site.
.A line that begins with a full stop arrives as it was written.
Close Wendaro to stop the demo.
"""

SAMPLE_MAIL = [
    ("Welcome to Wendaro",
     "Hello John,\n\nthis is the demo provider's mailbox. Get New Messages fetches\n"
     "it from the POP3 server on 127.0.0.1; what you send goes to the SMTP sink.\n\n"
     "-- \nThe demo provider\n"),
    ("Lines with full stops",
     "A POP3 server doubles a full stop at the start of a line.\n"
     ".This line began with one full stop.\n"
     "..This one with two.\n"
     ".\n"
     "The line above was a single full stop.\n"),
    ("Your first week",
     "Things to try: the web window (home page http://127.0.0.1/), FTP to\n"
     "127.0.0.1 (anonymous), IRC on 127.0.0.1, and a reply to this message.\n"),
    ("A picture from the coast",
     "Hello John,\n\nattached are a picture of the coast and my notes from the trip.\n"
     "Double-click a row under this message to open it, or select one and\n"
     "choose Save Attachment.\n"),
]

NOTES = ("Notes from the coast\r\n\r\n"
         "- The ferry leaves at nine.\r\n"
         "- Bring a coat: the wind is strong on the cliffs.\r\n"
         "- The picture was taken at sunset from the harbour wall.\r\n")


def coast_gif():
    """A 192 x 128 picture (a sun setting over the sea) as a GIF, written
    without an image library: every code is 8 bits wide, because a clear
    code comes before the LZW table would grow to 9 bits."""
    scale = 2
    width, height = 96 * scale, 64 * scale
    palette = [(40, 60, 140), (90, 110, 190), (230, 140, 90), (250, 220, 80),
               (20, 70, 120), (40, 100, 160), (255, 255, 255), (60, 40, 30)]
    pixels = []
    for row in range(height):
        for col in range(width):
            x, y = col // scale, row // scale
            if (x - 48) ** 2 + (y - 36) ** 2 < 14 ** 2 and y < 40:
                c = 3
            elif y < 40:
                c = 0 if y < 14 else 1 if y < 28 else 2
            elif (x + 3 * y) % 17 == 0:
                c = 6
            else:
                c = 4 if (y // 3) % 2 else 5
            if 62 <= x <= 74 and 44 <= y <= 47 or x == 68 and 36 <= y < 44:
                c = 7
            pixels.append(c)
    clear, end = 128, 129
    codes = []
    for i in range(0, len(pixels), 100):
        codes.append(clear)
        codes.extend(pixels[i:i + 100])
    codes.append(end)
    data = bytes(codes)
    out = bytearray(b"GIF89a")
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0xF2, 0, 0])
    for rgb in palette:
        out += bytes(rgb)
    out += b"\x2c" + bytes(4) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\x00"
    out += b"\x07"
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out += bytes([len(block)]) + block
    out += b"\x00\x3b"
    return bytes(out)


# The sample message that has attachments: its subject, and its files.
ATTACHMENTS = {"A picture from the coast": [("coast.gif", "image/gif", coast_gif),
                                             ("notes.txt", "text/plain", lambda: NOTES.encode())]}


def mime_body(body, attachments):
    """The body as a multipart/mixed message: the text, then each file."""
    import base64
    boundary = "demo-attachments"
    parts = ["Content-Type: multipart/mixed; boundary=\"%s\"\n\n" % boundary,
             "--%s\nContent-Type: text/plain; charset=us-ascii\n\n%s\n" % (boundary, body)]
    for name, kind, make in attachments:
        data = base64.encodebytes(make()).decode()
        parts.append("--%s\nContent-Type: %s; name=\"%s\"\nContent-Transfer-Encoding: base64\n"
                     "Content-Disposition: attachment; filename=\"%s\"\n\n%s\n" % (boundary, kind, name, name, data))
    parts.append("--%s--\n" % boundary)
    return "".join(parts)

SITE = {
    "index.html": """<html><head><title>Wendaro demo provider</title></head>
<body bgcolor="#ffffff">
<h1>Wendaro demo provider</h1>
<p>This small site is served from 127.0.0.1 by the demo.</p>
<ul>
<li><a href="news.html">What is new</a></li>
<li><a href="help.html">Getting started</a></li>
<li><a href="ftp://127.0.0.1/pub/">The demo FTP server</a></li>
</ul>
<hr>
<address>Wendaro demo</address>
</body></html>
""",
    "news.html": """<html><head><title>What is new</title></head><body>
<h2>What is new</h2>
<p>Mail, FTP, IRC and this web site all run on your own machine.</p>
<p><a href="index.html">Back</a></p>
</body></html>
""",
    "help.html": """<html><head><title>Getting started</title></head><body>
<h2>Getting started</h2>
<ol><li>Connect as <b>jdoe</b> with the password <b>secret</b>.</li>
<li>Open E-Mail and get new messages.</li>
<li>Open FTP and connect to 127.0.0.1.</li></ol>
<p><a href="index.html">Back</a></p>
</body></html>
""",
    # The provider's mailbox page, which the mail window's Forward Mail Setup
    # opens (MBox in the provider configuration).
    "mailbox.html": """<html><head><title>Mail forwarding</title></head><body>
<h2>Mail forwarding</h2>
<p>At a provider this page sends the mail of your mailbox on to another
address. The demo keeps the mail of jdoe@demo.wendaro.test on its own POP3
server: there is nothing to set here.</p>
<p><a href="index.html">Back</a></p>
</body></html>
""",
}

# The program the demo's Telnet host runs for each connection: a menu, with
# no shell behind it. Its terminal is 8-bit (Latin-1), as the Telnet window's.
TELNET_MENU = r'''
import os, signal, sys
# Ctrl+C interrupts, even when started with interrupts ignored.
signal.signal(signal.SIGINT, signal.default_int_handler)
sys.stdin.reconfigure(encoding="latin-1", errors="replace")
sys.stdout.reconfigure(encoding="latin-1", errors="replace")
MENU = """
Wendaro demo Telnet host (127.0.0.1)

  1  About this terminal
  2  Colours and renditions
  3  Echo what you type
  q  Quit
"""

def ask(prompt):
    sys.stdout.write(prompt)
    sys.stdout.flush()
    line = sys.stdin.readline()
    if not line:
        sys.exit(0)
    return line.rstrip("\r\n")

def choose():
    print(MENU)
    choice = ask("Choice: ").strip().lower()
    if choice == "1":
        size = os.get_terminal_size(0)
        print("Terminal type %s, %d columns by %d rows." % (os.environ.get("TERM", "unknown"), size.columns, size.lines))
        print("Resize the window and choose 1 again: the host hears of the new size.")
    elif choice == "2":
        for code, name in ((1, "bold"), (4, "underline"), (5, "blink"), (7, "reverse")):
            print("\x1b[%dm%s\x1b[0m" % (code, name), end="  ")
        print()
        print(" ".join("\x1b[3%dmcolour %d\x1b[0m" % (n, n) for n in range(8)))
        print(" ".join("\x1b[4%d;3%dm back %d \x1b[0m" % (n, 7 if n in (0, 4) else 0, n) for n in range(8)))
    elif choice == "3":
        print("Type a line (an empty line ends); accented letters come back too.")
        while True:
            line = ask("> ")
            if not line:
                break
            print("You typed: " + line)
    elif choice in ("q", "quit", "exit"):
        print("Goodbye.")
        sys.exit(0)

while True:
    try:
        choose()
    except KeyboardInterrupt:
        print("\nInterrupted.")
'''

FTP_FILES = {
    "pub/README.txt": "The demo FTP server.\r\nFiles under pub/ can be downloaded; incoming/ takes uploads.\r\n",
    "pub/hello.txt": "Hello from 127.0.0.1.\r\n",
}


def log(text):
    print("demo: " + text, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class NewsConversation:
    """One conversation with a news reader server on 127.0.0.1."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.file = self.sock.makefile("rb")
        self.greeting = self.line()

    def line(self):
        return self.file.readline().decode("latin-1").rstrip("\r\n")

    def send(self, text):
        self.sock.sendall(text.encode("latin-1"))

    def close(self):
        try:
            self.send("QUIT\r\n")
        except OSError:
            pass
        self.file.close()
        self.sock.close()


def news_count(port, group):
    """The article count of the group, or -1 when the server does not
    answer it (yet)."""
    try:
        news = NewsConversation(port)
        news.send("GROUP %s\r\n" % group)
        reply = news.line()
        news.close()
    except OSError:
        return -1
    return int(reply.split()[1]) if reply.startswith("211 ") else -1


def post_articles(port, articles):
    """Posts the articles (RFC 977: lines end in CR LF, a leading "." is
    doubled); the first refusal, or None."""
    try:
        news = NewsConversation(port)
        if not news.greeting.startswith("20"):
            return news.greeting
        for text in articles:
            news.send("POST\r\n")
            reply = news.line()
            if not reply.startswith("340"):
                return reply
            lines = text.split("\n")
            if lines and lines[-1] == "":
                lines.pop()
            wire = "".join(("." if line.startswith(".") else "") + line + "\r\n" for line in lines)
            news.send(wire + ".\r\n")
            reply = news.line()
            if not reply.startswith("240"):
                return reply
        news.close()
    except OSError as e:
        return str(e)
    return None


def die_with_demo(args):
    """The command, made to end with the demo even when the demo is killed
    (setpriv sets the parent-death signal, then runs it in its place)."""
    setpriv = "/usr/bin/setpriv"
    if os.access(setpriv, os.X_OK):
        return [setpriv, "--pdeathsig", "TERM", "--"] + list(args)
    return list(args)


class Demo:
    def __init__(self, build_dir, keep):
        self.build_dir = build_dir
        self.login_pieces = 0
        self.keep = keep
        # The servers' folders must be reachable by the users dovecot and
        # ngircd switch to when started by root; the home stays private.
        self.root = tempfile.mkdtemp(prefix="wendaro-demo-")
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home, 0o700)
        self.children = []  # (name, Popen)
        self.telnet_listener = None
        self.ports = {}  # well-known port -> demo port
        self.stopping = False

    # The servers ----------------------------------------------------------

    def spawn(self, name, args, logfile, **kwargs):
        out = open(os.path.join(self.root, logfile), "wb")
        proc = subprocess.Popen(die_with_demo(args), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, **kwargs)
        out.close()
        self.children.append((name, proc))
        return proc

    def started(self, name, wellknown, port, pid):
        self.ports[wellknown] = port
        log("%s 127.0.0.1:%d pid %d" % (name, port, pid))

    def start_account_service(self):
        sim = os.path.join(self.build_dir, "tests", "support", "wendaro-provider-sim")
        if not os.access(sim, os.X_OK):
            raise SystemExit("demo: %s is missing; build first (scripts/build)" % sim)
        motd = os.path.join(self.root, "motd.txt")
        with open(motd, "w") as f:
            f.write(MOTD.replace("\n", "\r\n"))
        # The IRC network list: one demo network on 127.0.0.1 port 6667,
        # which the port map leads to the demo's IRC server.
        ircnets = os.path.join(self.root, "ircnets.txt")
        with open(ircnets, "w") as f:
            f.write(IRC_NETWORK + "," + IRC_NETWORK_NAME + "\r\n")
        ircservers = os.path.join(self.root, "ircservers.txt")
        with open(ircservers, "w") as f:
            f.write("127.0.0.1 6667\r\n")
        args = [sim, "--port", "0", "--user", USER, "--password", PASSWORD, "--full-name", "John Doe",
                "--file", "motd=" + motd, "--pop", "127.0.0.1:110", "--smtp", "127.0.0.1:25",
                "--nntp", "127.0.0.1:119", "--home-page", "http://127.0.0.1/", "--domain", DOMAIN,
                "--access-point", "DEMO", "--file", "ircnets=" + ircnets,
                "--ircn", IRC_NETWORK_NAME + "=" + ircservers]
        if self.login_pieces:
            args += ["--pieces", str(self.login_pieces)]
        proc = self.spawn("account service", args, "provider-sim.log")
        path = os.path.join(self.root, "provider-sim.log")

        def port():
            try:
                with open(path) as f:
                    for line in f:
                        if line.startswith("account service on 127.0.0.1:"):
                            return int(line.split(":")[1].split()[0])
            except OSError:
                pass
            return 0

        if not wait_for(lambda: port() or proc.poll() is not None, 30) or not port():
            raise SystemExit("demo: the account service did not start (see %s)" % path)
        self.started("account service", 1001, port(), proc.pid)

    def start_pop3(self):
        dovecot = "/usr/sbin/dovecot"
        if not os.access(dovecot, os.X_OK):
            log("no POP3 server: dovecot-pop3d is not installed (scripts/deps installs it)")
            return
        d = os.path.join(self.root, "pop3")
        maildir = os.path.join(d, "Maildir")
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(maildir, sub))
        os.makedirs(os.path.join(d, "run"))
        os.makedirs(os.path.join(d, "state"))
        stamp = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime())
        for n, (subject, body) in enumerate(SAMPLE_MAIL, 1):
            content = ("Content-Type: text/plain; charset=us-ascii\n\n" + body
                       if subject not in ATTACHMENTS else mime_body(body, ATTACHMENTS[subject]))
            text = ("From: The demo provider <welcome@%s>\nTo: John Doe <%s@%s>\nSubject: %s\n"
                    "Date: %s\nMessage-ID: <demo-%d@%s>\nMIME-Version: 1.0\n%s"
                    % (DOMAIN, USER, DOMAIN, subject, stamp, n, DOMAIN, content))
            with open(os.path.join(maildir, "new", "%d.M%d.demo" % (1000000 + n, n)), "w") as f:
                f.write(text)
        with open(os.path.join(d, "passwd"), "w") as f:
            f.write("%s:{PLAIN}%s::::::\n" % (USER, PASSWORD))
        uid, gid = os.geteuid(), os.getegid()
        root = uid == 0
        if root:
            # Dovecot gives no mailbox to uid 0 and runs its helpers as its
            # own users.
            try:
                dove, null = pwd.getpwnam("dovecot"), pwd.getpwnam("dovenull")
            except KeyError:
                log("no POP3 server: the dovecot users are missing")
                return
            uid, gid = dove.pw_uid, dove.pw_gid
            mail_user, login_user, group = "dovecot", "dovenull", ""
            os.chmod(d, 0o755)
            for base, dirs, files in os.walk(maildir):
                os.chown(base, uid, gid)
                for name in files:
                    os.chown(os.path.join(base, name), uid, gid)
        else:
            import grp
            me = pwd.getpwuid(uid).pw_name
            mail_user = login_user = me
            group = grp.getgrgid(gid).gr_name
        port = free_port()
        chroot = "" if root else "  chroot =\n"
        conf = os.path.join(d, "dovecot.conf")
        with open(conf, "w") as f:
            f.write("base_dir = %s/run\nstate_dir = %s/state\nlog_path = %s/dovecot.log\n" % (d, d, d))
            f.write("protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n")
            f.write("auth_failure_delay = 0\nfirst_valid_uid = 0\nfirst_valid_gid = 0\n")
            f.write("default_internal_user = %s\ndefault_login_user = %s\n" % (mail_user, login_user))
            if group:
                f.write("default_internal_group = %s\n" % group)
            f.write("mail_location = maildir:%s\n" % maildir)
            f.write("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %s/passwd\n}\n" % d)
            f.write("userdb {\n  driver = static\n  args = uid=%d gid=%d home=%s\n}\n" % (uid, gid, d))
            f.write("service pop3-login {\n  inet_listener pop3 {\n    address = 127.0.0.1\n"
                    "    port = %d\n  }\n  inet_listener pop3s {\n    port = 0\n  }\n%s}\n" % (port, chroot))
            f.write("service anvil {\n%s}\n" % chroot)
            f.write("service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
                    "  inet_listener imaps {\n    port = 0\n  }\n%s}\n" % chroot)
        proc = self.spawn("POP3", [dovecot, "-F", "-c", conf], "dovecot.out")
        if not wait_for(lambda: accepts(port) or proc.poll() is not None, 30) or not accepts(port):
            log("no POP3 server: dovecot did not start (see %s/dovecot.log)" % d)
            return
        self.started("POP3", 110, port, proc.pid)

    def start_smtp(self):
        try:
            from aiosmtpd.smtp import SMTP
        except ImportError:
            log("no SMTP server: python3-aiosmtpd is not installed (scripts/deps installs it)")
            return
        sent = os.path.join(self.root, "sent")
        os.mkdir(sent)

        class Sink:
            count = 0

            async def handle_DATA(self, server, session, envelope):
                Sink.count += 1
                with open(os.path.join(sent, "%d.eml" % Sink.count), "wb") as f:
                    f.write(envelope.original_content)
                return "250 2.0.0 Ok: queued as %d" % Sink.count

        ready = threading.Event()
        holder = {}

        def run():
            loop = asyncio.new_event_loop()
            asyncio.set_event_loop(loop)
            server = loop.run_until_complete(
                loop.create_server(lambda: SMTP(Sink(), hostname="smtp." + DOMAIN), "127.0.0.1", 0))
            holder["port"] = server.sockets[0].getsockname()[1]
            ready.set()
            loop.run_forever()

        threading.Thread(target=run, daemon=True).start()
        if ready.wait(30):
            self.started("SMTP", 25, holder["port"], os.getpid())
            log("mail sent through SMTP is kept in %s" % sent)

    def start_ftp(self):
        try:
            from pyftpdlib.authorizers import DummyAuthorizer
            from pyftpdlib.handlers import FTPHandler
            from pyftpdlib.servers import FTPServer
        except ImportError:
            log("no FTP server: python3-pyftpdlib is not installed (scripts/deps installs it)")
            return
        root = os.path.join(self.root, "ftp")
        for name, text in FTP_FILES.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "incoming"))
        import logging
        logging.getLogger("pyftpdlib").setLevel(logging.WARNING)
        authorizer = DummyAuthorizer()
        authorizer.add_user(USER, PASSWORD, root, perm="elradfmwMT")
        authorizer.add_anonymous(root, perm="elr")
        with warnings.catch_warnings():
            # Uploads by anonymous users are meant: incoming/ takes them.
            warnings.simplefilter("ignore", RuntimeWarning)
            authorizer.override_perm("anonymous", os.path.join(root, "incoming"), "elradfmwMT")

        class Handler(FTPHandler):
            pass

        Handler.authorizer = authorizer
        Handler.banner = "Wendaro demo FTP server ready."
        server = FTPServer(("127.0.0.1", 0), Handler)
        port = server.socket.getsockname()[1]
        threading.Thread(target=server.serve_forever, kwargs={"handle_exit": False}, daemon=True).start()
        self.started("FTP", 21, port, os.getpid())

    def start_irc(self):
        ngircd = "/usr/sbin/ngircd"
        if not os.access(ngircd, os.X_OK):
            log("no IRC server: ngircd is not installed (scripts/deps installs it)")
            return
        d = os.path.join(self.root, "irc")
        run = os.path.join(d, "run")
        os.makedirs(run)
        # Started by root, ngircd runs as "nobody", which writes its pid file.
        os.chmod(run, 0o1777)
        port = free_port()
        conf = os.path.join(d, "ngircd.conf")
        with open(conf, "w") as f:
            f.write("[Global]\nName = irc.%s\nInfo = Wendaro demo IRC server\n" % DOMAIN)
            f.write("AdminInfo1 = Wendaro demo\nAdminInfo2 = loopback\nAdminEMail = nobody@%s\n" % DOMAIN)
            f.write("Listen = 127.0.0.1\nPorts = %d\nMotdPhrase = Welcome to the Wendaro demo IRC server\n"
                    % port)
            f.write("PidFile = %s/ngircd.pid\n[Limits]\nMaxConnectionsIP = 50\nPingTimeout = 120\n" % run)
            f.write("[Options]\nDNS = no\nIdent = no\nPAM = no\n")
            f.write("[Channel]\nName = #wendaro\nTopic = The demo channel\n")
        proc = self.spawn("IRC", [ngircd, "--nodaemon", "--passive", "--config", conf], "ngircd.log", cwd=d)
        if not wait_for(lambda: accepts(port) or proc.poll() is not None, 30) or not accepts(port):
            log("no IRC server: ngircd did not start (see %s/ngircd.log)" % self.root)
            return
        self.started("IRC", 6667, port, proc.pid)

    def start_telnet(self):
        telnetd = "/usr/sbin/telnetd"
        if not os.access(telnetd, os.X_OK):
            log("no Telnet host: inetutils-telnetd is not installed (scripts/deps installs it)")
            return
        menu = os.path.join(self.root, "telnet-menu.py")
        with open(menu, "w") as f:
            f.write(TELNET_MENU)
        python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(5)
        port = listener.getsockname()[1]
        demo = self

        # As inetd does: telnetd for each connection, on the connection.
        def serve():
            while not demo.stopping:
                try:
                    conn, _ = listener.accept()
                except OSError:
                    return
                with conn:
                    if demo.stopping:
                        return
                    proc = subprocess.Popen(die_with_demo([telnetd, "-h", "-E", "%s %s" % (python, menu)]),
                                            stdin=conn, stdout=conn, stderr=conn, start_new_session=True)
                    demo.children.append(("Telnet session", proc))

        self.telnet_listener = listener
        threading.Thread(target=serve, daemon=True).start()
        self.started("Telnet", 23, port, os.getpid())
    def start_news(self):
        """INN in a folder of its own, as testsupport::InnServer starts it for
        the tests, with the fixture groups and articles the tests share."""
        bindir = "/usr/lib/news/bin/"
        if not all(os.access(bindir + n, os.X_OK) for n in ("innd", "nnrpd", "makedbz")):
            log("no news server: inn2 is not installed (scripts/deps installs it)")
            return
        fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "news",
                                "articles")
        with open(os.path.join(fixtures, "groups.txt")) as f:
            groups = [g.strip() for g in f if g.strip()]
        articles = []
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".txt") and name != "groups.txt":
                with open(os.path.join(fixtures, name)) as f:
                    articles.append(f.read())
        d = os.path.join(self.root, "news")
        for sub in ("etc", "db", "run", "tmp", "log", "http", "spool/articles", "spool/overview",
                    "spool/incoming/bad", "spool/outgoing", "spool/archive"):
            os.makedirs(os.path.join(d, sub))
        feed, reader = free_port(), free_port()
        import grp
        me, group = pwd.getpwuid(os.geteuid()).pw_name, grp.getgrgid(os.getegid()).gr_name

        def write(name, text):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)

        paths = "".join("%s: %s/%s\n" % (key, d, sub) for key, sub in (
            ("pathetc", "etc"), ("pathdb", "db"), ("pathrun", "run"), ("pathspool", "spool"),
            ("patharticles", "spool/articles"), ("pathoverview", "spool/overview"),
            ("pathincoming", "spool/incoming"), ("pathoutgoing", "spool/outgoing"),
            ("patharchive", "spool/archive"), ("pathtmp", "tmp"), ("pathlog", "log"), ("pathhttp", "http")))
        write("etc/inn.conf",
              "organization: \"Wendaro demo\"\npathhost: news.%s\ndomain: %s\nserver: 127.0.0.1\n"
              "bindaddress: 127.0.0.1\nport: %d\nnnrpdpostport: %d\nrunasuser: %s\nrunasgroup: %s\n"
              "ovmethod: tradindexed\nhismethod: hisv6\nenableoverview: true\nstoreonxref: true\n"
              "wireformat: true\npgpverify: false\ndoinnwatch: false\nartcutoff: 0\nnnrpdloadlimit: 0\n"
              "mta: \"/bin/true %%s\"\nmailcmd: /bin/true\npathnews: /usr/lib/news\npathbin: /usr/lib/news/bin\n"
              "pathcontrol: /usr/lib/news/bin/control\npathfilter: /usr/lib/news/bin/filter\n%s"
              % (DOMAIN, DOMAIN, feed, feed, me, group, paths))
        write("etc/newsfeeds", "ME:*::\n")
        write("etc/incoming.conf", "")
        write("etc/storage.conf", "method tradspool {\n  newsgroups: *\n  class: 0\n}\n")
        write("etc/readers.conf", 'auth "local" {\n  hosts: "127.0.0.1"\n  default: "<local>"\n}\n'
              'access "local" {\n  users: "<local>"\n  newsgroups: "*"\n  access: RPA\n}\n')
        write("etc/expire.ctl", "/remember/:11\n*:A:1:10:never\n")
        write("db/active", "".join("%s 0000000000 0000000001 %s\n" % (g, flag) for g, flag in
                                   [("control", "n"), ("control.cancel", "n"), ("junk", "n")] +
                                   [(g, "y") for g in groups]))
        for name in ("active.times", "newsgroups", "history"):
            write("db/" + name, "")
        env = dict(os.environ)
        env["INNCONF"] = os.path.join(d, "etc", "inn.conf")
        with open(os.path.join(d, "makedbz.log"), "wb") as out:
            made = subprocess.run([bindir + "makedbz", "-i", "-o", "-s", "1000", "-f", os.path.join(d, "db/history")],
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=env, cwd=d)
        if made.returncode != 0:
            log("no news server: makedbz failed (see %s/makedbz.log)" % d)
            return
        if os.geteuid() == 0:
            # Started by root, innd becomes the news user, which must own the
            # tree.
            try:
                news = pwd.getpwnam("news")
            except KeyError:
                log("no news server: the news user is missing")
                return
            os.chmod(d, 0o755)
            for base, dirs, files in os.walk(d):
                for name in dirs + files:
                    os.chown(os.path.join(base, name), news.pw_uid, news.pw_gid)
            os.chown(d, news.pw_uid, news.pw_gid)
        innd = self.spawn("news", [bindir + "innd", "-d", "-P", str(feed)], "innd.log", env=env, cwd=d)
        if not wait_for(lambda: accepts(feed) or innd.poll() is not None, 30) or innd.poll() is not None:
            log("no news server: innd did not start (see %s/innd.log)" % self.root)
            return
        nnrpd = self.spawn("news reader", [bindir + "nnrpd", "-D", "-f", "-b", "127.0.0.1", "-p", str(reader)],
                           "nnrpd.log", env=env, cwd=d)
        if not wait_for(lambda: news_count(reader, groups[-1]) >= 0 or nnrpd.poll() is not None, 30) or \
                nnrpd.poll() is not None:
            log("no news server: nnrpd did not start (see %s/nnrpd.log)" % self.root)
            return
        error = post_articles(reader, articles)
        if error:
            log("the news server refused the demo articles: %s" % error)
        else:
            expected = {g: 0 for g in groups}
            for text in articles:
                for line in text.split("\n"):
                    if line.startswith("Newsgroups: "):
                        for g in line[12:].split(","):
                            expected[g.strip()] += 1
            wait_for(lambda: all(news_count(reader, g) == n for g, n in expected.items()), 30)
        self.started("news", 119, reader, nnrpd.pid)

    def start_web(self):
        site = os.path.join(self.root, "www")
        os.mkdir(site)
        for name, text in SITE.items():
            with open(os.path.join(site, name), "w") as f:
                f.write(text)

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site, **kwargs)

            def log_message(self, *args):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.started("web", 80, server.server_address[1], os.getpid())

    # The home -------------------------------------------------------------

    def write_home(self):
        def write(name, text, mode=0o600):
            path = os.path.join(self.home, name)
            with open(path, "wb") as f:
                f.write(text.replace(b"\n", b"\r\n") if isinstance(text, bytes) else
                        text.replace("\n", "\r\n").encode())
            os.chmod(path, mode)

        write("vizevoro.ved",
              "[Location]\nCountry=us\nMBox=http://127.0.0.1/mailbox.html\n"
              "[us]\nAuthHost=127.0.0.1\nFullName=Wendaro Demo Provider\n"
              "SMTP_Server=127.0.0.1\nPOPD_Server=127.0.0.1\nNNTP_Server=127.0.0.1\n"
              "Domain=%s\nHomePage=http://127.0.0.1/\nSearchPage=http://127.0.0.1/help.html\n"
              "motd=http://127.0.0.1/news.html\nuserinfo=http://127.0.0.1/help.html\n" % DOMAIN)
        # The mailbox password as the program keeps it: each byte combined
        # with 0xA5.
        scrambled = bytes(b ^ 0xA5 for b in PASSWORD.encode())
        # The Telnet window's host list (telnet.hst, binary): the demo's Telnet
        # host. A count of one, then the host as a counted string.
        host = b"127.0.0.1"
        with open(os.path.join(self.home, "telnet.hst"), "wb") as f:
            f.write(bytes([1, 0, len(host)]) + host)
        write("pavlune.ini",
              b"[Winsock]\nInitType=None\n[User]\nLoginName=" + USER.encode() + b"\nPassword=0\n"
              b"[Mail]\nLoginName=" + USER.encode() + b"\nPWD=" + scrambled + b"\nPopServer=127.0.0.1\n"
              b"Email=" + ("%s@%s" % (USER, DOMAIN)).encode() + b"\n")

    def environment(self):
        env = dict(os.environ)
        env["WENDARO_HOME"] = self.home
        env["WENDARO_PORTMAP"] = ",".join("%d=%d" % kv for kv in sorted(self.ports.items()))
        env["WENDARO_DEMO"] = "1"
        return env

    # Running --------------------------------------------------------------

    def stop(self):
        if self.stopping:
            return
        self.stopping = True
        if self.telnet_listener:
            self.telnet_listener.close()
        for name, proc in reversed(self.children):
            if proc.poll() is None:
                proc.terminate()
        end = time.monotonic() + 10
        for name, proc in reversed(self.children):
            try:
                proc.wait(max(0.1, end - time.monotonic()))
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self.keep:
            log("the demo's files stay in %s" % self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        log("stopped")

    def run(self, program):
        self.start_account_service()
        self.start_pop3()
        self.start_smtp()
        self.start_ftp()
        self.start_irc()
        self.start_news()
        self.start_web()
        self.start_telnet()
        self.write_home()
        log("home %s" % self.home)
        log("WENDARO_PORTMAP=%s" % self.environment()["WENDARO_PORTMAP"])
        log("log in as %s with the password %s" % (USER, PASSWORD))
        proc = subprocess.Popen(die_with_demo(program), env=self.environment())
        self.children.append(("program", proc))
        log("program pid %d" % proc.pid)
        while True:
            try:
                return proc.wait()
            except KeyboardInterrupt:
                # Ctrl-C reaches the program too; wait for it to end.
                continue


def main():
    parser = argparse.ArgumentParser(description="Wendaro against a demo provider on 127.0.0.1")
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--keep", action="store_true", help="leave the demo's folder behind")
    parser.add_argument("--login-pieces", type=int, default=0, metavar="N",
                        help="the account service answers in pieces of N bytes: the login takes its time")
    parser.add_argument("--program", nargs=argparse.REMAINDER,
                        help="run this command instead of the program (tests)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    program = args.program or [os.path.join(build, "app", "wendaro")]
    demo = Demo(build, args.keep)
    demo.login_pieces = args.login_pieces

    def on_signal(signum, frame):
        # Unwinds the wait for the program; the servers stop on the way out.
        raise SystemExit(128 + signum)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    try:
        code = demo.run(program)
    finally:
        demo.stop()
    sys.exit(code if code >= 0 else 128 - code)


if __name__ == "__main__":
    main()
