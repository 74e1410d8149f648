"""A raw client of the service's local socket for the tests: sends hostile headers and lengths,
or holds a connection without reading. Prints one line "NAME: ok" or "NAME: FAIL ..." per check."""
import socket
import struct
import sys
import time

HEADER = struct.Struct('=HHIII')
PING, VERSION = 0x100000F, 0x1000010


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    return s


def read_exact(s, n):
    data = b''
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def reply(s, timeout=5.0):
    """The next reply (result, sequence, payload), skipping log lines; None at the end of the stream."""
    s.settimeout(timeout)
    while True:
        head = read_exact(s, 16)
        if head is None:
            return None
        magic, kind, ident, length, sequence = HEADER.unpack(head)
        payload = read_exact(s, length) if length else b''
        if kind == 18:
            return ident, sequence, payload


def dropped(s, timeout=5.0):
    """True when the service closes the connection without answering."""
    s.settimeout(timeout)
    try:
        while True:
            data = s.recv(4096)
            if not data:
                return True
            if len(data) >= 4 and struct.unpack('=HH', data[:4])[1] == 18:
                return False
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def check(name, ok, detail=''):
    print(f'{name}: {"ok" if ok else "FAIL " + detail}', flush=True)


def hostile(path):
    good = connect(path)

    def still_answers(sequence):
        good.sendall(HEADER.pack(0x1234, 2, PING, 0, sequence))
        return reply(good) == (1, sequence, b'')

    attacks = [
        ('bad magic', HEADER.pack(0x4321, 2, PING, 0, 1)),
        ('truncated header', b'\x34\x12\x02\x00\x0f\x00'),
        ('4 GiB length', HEADER.pack(0x1234, 3, VERSION, 0xFFFFFFFF, 1)),
        ('2 MiB length', HEADER.pack(0x1234, 3, VERSION, 2 << 20, 1) + b'x' * 1000),
        ('stalled payload', HEADER.pack(0x1234, 3, VERSION, 100, 1) + b'x' * 10),
    ]
    for sequence, (name, data) in enumerate(attacks, start=1):
        s = connect(path)
        s.sendall(data)
        if name == 'truncated header':
            s.shutdown(socket.SHUT_WR)
        check(name, dropped(s))
        s.close()
        check(name + ', other client answered', still_answers(sequence))
    # Bit 15: the length is a plain value and no payload follows, so the next header is read next.
    s = connect(path)
    s.sendall(HEADER.pack(0x1234, 0x8002, PING, 7, 41) + HEADER.pack(0x1234, 3, VERSION, 0, 42))
    first, second = reply(s), reply(s)
    check('value without payload', first == (1, 41, b'') and second == (1, 42, b'13.00EN\x00'), repr((first, second)))
    s.sendall(HEADER.pack(0x1234, 3, 0x4444, 0, 43))
    check('unknown request', reply(s) == (0, 43, b''))
    good.close()


def nonreader(path):
    s = connect(path)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    print('connected', flush=True)
    time.sleep(600)


def fakeservice(path):
    """Stands in for the service on its socket: answers the first request with a log line whose
    split offset lies past its payload, a reply of another sequence, the true reply, then a
    notification."""
    import os
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    os.chmod(path, 0o600)
    server.listen(1)
    print('listening', flush=True)
    s, _ = server.accept()
    magic, kind, ident, length, sequence = HEADER.unpack(read_exact(s, 16))
    line = b'12:00:00\x00hello\x00'
    s.sendall(HEADER.pack(0x1234, 19, 2, len(line), 999) + line)
    s.sendall(HEADER.pack(0x1234, 18, 7, 0, sequence + 5))
    s.sendall(HEADER.pack(0x1234, 18, 1, 0, sequence))
    s.sendall(HEADER.pack(0x1234, 17, 5044, 3, 3) + b'abc')
    s.settimeout(10)
    try:
        s.recv(1)
    except OSError:
        pass


if __name__ == '__main__':
    {'hostile': hostile, 'nonreader': nonreader, 'fakeservice': fakeservice}[sys.argv[1]](sys.argv[2])
