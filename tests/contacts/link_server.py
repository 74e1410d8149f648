"""A stand-in stock link server on 127.0.0.1: answers the two request paths of client-mode stock
synchronisation with their exact texts, and misbehaves on demand.

usage: link_server.py READY_FILE LOG_FILE CONTROL_FILE
Writes the port to READY_FILE once it listens, and one line per request to LOG_FILE (the request
target, e.g. "/link-quantitychange?auth=...&item=A&loc=...&qty=-3.000000").

CONTROL_FILE, read at every request, holds "key=value" lines:
  quantity = ok | notsupported | invalid | wrong | close   (the quantity-change answer)
  sync     = list | nonew | wrong | cut | cutline | silent | test   (the link-sync answer)
  list     = path of the item list file sent after "Connection Accepted"
  length   = 1 to announce the list's Content-Length (default), 0 to end it by closing
"""
import os
import socket
import sys
import threading
import time

READY, LOG, CONTROL = sys.argv[1], sys.argv[2], sys.argv[3]
lock = threading.Lock()


def log(line):
    with lock, open(LOG, 'a') as f:
        f.write(line + '\n')


def control():
    values = {'quantity': 'ok', 'sync': 'nonew', 'list': '', 'length': '1'}
    try:
        with open(CONTROL) as f:
            for line in f:
                if '=' in line:
                    k, v = line.rstrip('\n').split('=', 1)
                    values[k.strip()] = v.strip()
    except FileNotFoundError:
        pass
    return values


def read_head(conn):
    data = b''
    while b'\r\n\r\n' not in data:
        piece = conn.recv(4096)
        if not piece:
            break
        data += piece
    line = data.split(b'\r\n', 1)[0].decode('latin-1')
    parts = line.split(' ')
    return parts[1] if len(parts) > 1 else ''


def handle(conn):
    try:
        target = read_head(conn)
        log(target)
        c = control()
        if target.startswith('/link-quantitychange'):
            mode = c['quantity']
            item = ''
            for pair in target.split('?', 1)[-1].split('&'):
                if pair.startswith('item='):
                    item = pair[5:]
            answers = {
                'ok': 'Quantity Change Successful\n',
                'notsupported': 'Quantity Change Not Supported\n',
                'invalid': 'Quantity change failed -- invalid item name: %s\n' % item,
                'wrong': 'Server busy, try later\n',
            }
            if mode in answers:
                conn.sendall(answers[mode].encode())
            return
        if target.startswith('/link-sync'):
            mode = c['sync']
            if mode == 'silent':
                time.sleep(5)
                return
            if mode == 'nonew':
                conn.sendall(b'No New Items\r\n')
                return
            if mode == 'test':
                conn.sendall(b'Connection test successful.\r\n')
                return
            if mode == 'wrong':
                conn.sendall(b'Access denied for this location\r\n')
                return
            with open(c['list'], 'rb') as f:
                body = f.read()
            conn.sendall(b'Connection Accepted\r\n')
            if mode == 'cut':
                # A length announced, half of it sent, then the connection drops.
                conn.sendall(b'HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n' % len(body) + body[:len(body) // 2])
                return
            if mode == 'cutline':
                # No length, and the close comes in the middle of the last line.
                conn.sendall(b'HTTP/1.0 200 OK\r\n\r\n' + body.rstrip(b'\n')[:-3])
                return
            head = b'HTTP/1.0 200 OK\r\n'
            if c['length'] == '1':
                head += b'Content-Length: %d\r\n' % len(body)
            conn.sendall(head + b'\r\n' + body)
    except OSError:
        pass
    finally:
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(('127.0.0.1', 0))
    server.listen(64)
    with open(READY + '.tmp', 'w') as f:
        f.write(str(server.getsockname()[1]))
    os.rename(READY + '.tmp', READY)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


main()
