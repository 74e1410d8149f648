"""A real SMTP server on loopback for the mail transport tests (aiosmtpd).

Writes into --out: commands.log (every command line and AUTH attempt it saw), msg-N.eml (the
raw DATA of each accepted message) and msg-N.env (sender and recipients, one per line).
Options: --starttls CERT KEY offers STARTTLS; --implicit PORT CERT KEY also listens with TLS from
the first byte; --auth USER:PASS requires AUTH LOGIN for MAIL; --refuse ADDR answers 550 to that
recipient; --data-reply "552 ..." answers the end of DATA with that line instead of storing;
--size-limit BYTES takes no message larger than that (552, and SIZE in the EHLO reply);
--vanish-in-data drops the connection once the message was read, without an answer;
--data-delay SECONDS waits that long before answering the end of DATA;
--no-8bitmime leaves 8BITMIME out of the EHLO reply and refuses 8-bit message bytes (as a
strictly 7-bit server would). A greeting that names a bare host ("EHLO vm") is refused with 504,
as strict servers refuse it.
"""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--host", default="127.0.0.1")
p.add_argument("--port", type=int, required=True)
p.add_argument("--out", required=True)
p.add_argument("--starttls", nargs=2)
p.add_argument("--implicit", nargs=3)
p.add_argument("--auth")
p.add_argument("--refuse", action="append", default=[])
p.add_argument("--data-reply")
p.add_argument("--size-limit", type=int, default=64 * 1024 * 1024)
p.add_argument("--vanish-in-data", action="store_true")
p.add_argument("--data-delay", type=float, default=0)
p.add_argument("--no-8bitmime", action="store_true")
args = p.parse_args()

log = open(os.path.join(args.out, "commands.log"), "a", buffering=1)
count = [0]


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected: mailbox unavailable" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if args.data_delay:
            await asyncio.sleep(args.data_delay)
        if args.vanish_in_data:
            log.write("VANISHED\n")
            server.transport.abort()
            return "421 gone"
        if args.data_reply:
            return args.data_reply
        if args.no_8bitmime and any(b >= 0x80 for b in envelope.original_content):
            log.write("8BIT-REFUSED\n")
            return "554 5.6.1 8-bit data not accepted"
        count[0] += 1
        base = os.path.join(args.out, "msg-%d" % count[0])
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK queued"


def authenticator(server, session, envelope, mechanism, auth_data):
    log.write("AUTH-ATTEMPT %s tls=%s\n" % (mechanism, session.ssl is not None))
    if not args.auth or not isinstance(auth_data, LoginPassword):
        return AuthResult(success=False, handled=False)
    user, password = args.auth.split(":", 1)
    ok = auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False)


class LoggingSMTP(SMTP):
    async def push(self, status):
        if args.no_8bitmime and status.startswith("250-8BITMIME"):
            return
        await super().push(status)

    def _set_rset_state(self):
        super()._set_rset_state()

    # As strict servers do, a greeting must name a fully qualified host or an address literal.
    async def refuse_bare_name(self, hostname):
        if hostname.startswith("[") and hostname.endswith("]") or "." in hostname.strip("."):
            return False
        await self.push("504 5.5.2 <%s>: Helo command rejected: need fully-qualified hostname" % hostname)
        return True

    async def smtp_EHLO(self, hostname):
        log.write("EHLO %s\n" % hostname)
        if await self.refuse_bare_name(hostname):
            return
        return await super().smtp_EHLO(hostname)

    async def smtp_HELO(self, hostname):
        log.write("HELO %s\n" % hostname)
        if await self.refuse_bare_name(hostname):
            return
        return await super().smtp_HELO(hostname)

    async def smtp_STARTTLS(self, arg):
        log.write("STARTTLS\n")
        return await super().smtp_STARTTLS(arg)

    async def smtp_AUTH(self, arg):
        log.write("AUTH %s\n" % arg.split(" ")[0])
        return await super().smtp_AUTH(arg)

    async def smtp_MAIL(self, arg):
        log.write("MAIL %s\n" % arg)
        return await super().smtp_MAIL(arg)

    async def smtp_RCPT(self, arg):
        log.write("RCPT %s\n" % arg)
        return await super().smtp_RCPT(arg)

    async def smtp_DATA(self, arg):
        log.write("DATA\n")
        return await super().smtp_DATA(arg)


def context(cert, key):
    c = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    c.load_cert_chain(cert, key)
    return c


def factory(tls, implicit=False):
    def make():
        return LoggingSMTP(
            Handler(),
            hostname="mail.test",
            tls_context=tls,
            require_starttls=False,
            auth_required=bool(args.auth),
            auth_require_tls=not implicit,
            authenticator=authenticator,
            data_size_limit=args.size_limit,
            timeout=30,
        )
    return make


async def main():
    loop = asyncio.get_running_loop()
    starttls = context(*args.starttls) if args.starttls else None
    servers = [await loop.create_server(factory(starttls), args.host, args.port)]
    if args.implicit:
        port, cert, key = args.implicit
        implicit_ctx = context(cert, key)

        def make_implicit():
            s = factory(None, True)()
            return s
        servers.append(await loop.create_server(make_implicit, args.host, int(port), ssl=implicit_ctx))
    print("ready", flush=True)
    await asyncio.gather(*(s.serve_forever() for s in servers))


asyncio.run(main())
