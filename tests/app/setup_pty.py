"""Plays a user at a terminal: runs a program under a pseudo-terminal and, for each pair of
arguments PROMPT ANSWER, waits until PROMPT has appeared since the last answer, then types ANSWER
and Return. Prints everything the terminal showed and exits with the program's exit status.

Usage: setup_pty.py PROGRAM ARG... -- PROMPT ANSWER [PROMPT ANSWER ...]
"""
import os
import pty
import select
import sys
import time

split = sys.argv.index('--')
command, pairs = sys.argv[1:split], sys.argv[split + 1:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(command[0], command)

shown = b''
seen = 0  # what was shown up to the last answer


def read_some(limit):
    global shown
    ready, _, _ = select.select([fd], [], [], limit)
    if not ready:
        return True
    try:
        data = os.read(fd, 4096)
    except OSError:
        return False
    if not data:
        return False
    shown += data
    return True


for prompt, answer in zip(pairs[0::2], pairs[1::2]):
    deadline = time.monotonic() + 30
    while prompt.encode() not in shown[seen:]:
        if time.monotonic() > deadline or not read_some(0.5):
            sys.stdout.write(shown.decode(errors='replace'))
            sys.stdout.write('\n<<no prompt %r>>\n' % prompt)
            sys.exit(90)
    seen = shown.index(prompt.encode(), seen) + len(prompt)
    os.write(fd, answer.encode() + b'\r')

while read_some(30):
    pass
_, status = os.waitpid(pid, 0)
sys.stdout.write(shown.decode(errors='replace'))
sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 91)
