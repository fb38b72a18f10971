#!/usr/bin/python3
"""Scripted clients of a line server, for the socket server's tests and benchmark.

    line_clients.py flood  HOST PORT CLIENTS SECONDS
    line_clients.py slow   HOST PORT BYTES_PER_SECOND SECONDS
    line_clients.py reader HOST PORT SECONDS
    line_clients.py storm  HOST PORT CYCLES THREADS
    line_clients.py idle   HOST PORT CLIENTS
    line_clients.py endless HOST PORT CLIENTS SECONDS [RESETS]
    line_clients.py longline HOST PORT MEGABYTES LINES
    line_clients.py halfline HOST PORT THREADS SECONDS
    line_clients.py deaf   HOST PORT CLIENTS
    line_clients.py sipping HOST PORT CLIENTS BYTES PERIOD_MS

Each client connects from an address of HOST's /24 net (16 to 79), so tens
of thousands of closed connections do not run out of ports. Results go to
standard output, one "word value ..." line each; "ready" tells that the
clients are connected. idle holds its clients until standard input ends.

A flood line is exactly 100 bytes: <l c="CLIENT" n="NUMBER" p="..."/> and a
line feed, numbered from 1 per client. A broadcast the clients check is one
line starting <b n="NUMBER", numbered up by one; a reader's question is
<q n="NUMBER"/>, answered by a line "ok".

An endless client sends one line that never ends, in turns of three kinds:
one starting with "<", one without it, and a binary frame start (0xEF)
without its end; a connection the server resets is made again and counted.
After SECONDS they go on until the server has reset RESETS of them (none by
default), for five times SECONDS at the most.
halfline: each thread connects, sends the first 30,000 bytes of a line
that never ends and closes, again and again for SECONDS.
deaf holds CLIENTS connections that never read; sipping holds CLIENTS
that read BYTES every PERIOD_MS. Both until standard input ends, then say
how many were reset by the server.
longline sends flood line 1 with a padding of MEGABYTES, then LINES flood
lines, then half a line, and holds its connection until standard input ends.
"""
import select
import socket
import sys
import threading
import time

IP_BIND_ADDRESS_NO_PORT = 24
LINE = 100
_next_source = 0
_source_lock = threading.Lock()


def connect(host, port, receive_buffer=0):
    global _next_source
    with _source_lock:
        n = _next_source
        _next_source += 1
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    s.setsockopt(socket.SOL_IP, IP_BIND_ADDRESS_NO_PORT, 1)
    s.bind((host.rsplit(".", 1)[0] + "." + str(16 + n % 64), 0))
    s.connect((host, port))
    return s


def say(*words):
    print(*words, flush=True)


def flood_line(client, n):
    head = '<l c="%d" n="%d" p="' % (client, n)
    return (head + "x" * (LINE - len(head) - 4) + '"/>\n').encode()


def flood(host, port, clients, seconds):
    socks = [connect(host, port) for _ in range(clients)]
    say("ready")
    sent = [0] * clients
    pending = [b""] * clients  # the rest of a block, at a line boundary
    for s in socks:
        s.setblocking(False)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        _, writable, _ = select.select([], socks, [], 0.1)
        for s in writable:
            i = socks.index(s)
            if not pending[i]:
                pending[i] = b"".join(flood_line(i, sent[i] + k + 1) for k in range(500))
                sent[i] += 500
            try:
                pending[i] = pending[i][s.send(pending[i]):]
            except BlockingIOError:
                pass
    for i, s in enumerate(socks):
        # Lines never sent are not counted; one begun is sent whole.
        sent[i] -= len(pending[i]) // LINE
        s.setblocking(True)
        s.sendall(pending[i][: len(pending[i]) % LINE])
        s.shutdown(socket.SHUT_WR)
        say("sent", i, sent[i])
    for i, s in enumerate(socks):
        s.settimeout(600)
        try:
            while s.recv(65536):
                pass
        except OSError:
            pass
        say("closed", i)


class BroadcastCheck:
    """Splits what came into lines; broadcasts must come whole and numbered up by one."""

    def __init__(self):
        self.buffer = bytearray()
        self.last = None
        self.count = 0
        self.in_order = True
        self.answers = 0

    def feed(self, data):
        self.buffer += data
        start = 0
        while True:
            end = self.buffer.find(b"\n", start)
            if end < 0:
                break
            line = bytes(self.buffer[start:end])
            start = end + 1
            if line.startswith(b"ok"):
                self.answers += 1
                continue
            if not line.startswith(b'<b n="'):
                self.in_order = False
                continue
            n = int(line[6:line.index(b'"', 6)])
            if self.last is not None and n != self.last + 1:
                self.in_order = False
            self.last = n
            self.count += 1
        del self.buffer[:start]


def receive(s, size):
    """What came (maybe nothing before a time-out), or None and how the connection ended."""
    try:
        data = s.recv(size)
    except socket.timeout:
        return b"", None
    except ConnectionResetError:
        return None, "reset"
    return (data, None) if data else (None, "eof")


def slow(host, port, rate, seconds):
    s = connect(host, port, receive_buffer=16384)
    say("ready")
    check = BroadcastCheck()
    end_word = "open"
    end = time.monotonic() + seconds
    step = 0.05
    s.settimeout(1)
    while time.monotonic() < end:
        time.sleep(step)
        data, ended = receive(s, max(1, int(rate * step)))
        if ended:
            end_word = ended
            break
        check.feed(data)
    say("slow", "broadcasts", check.count, "inorder", "yes" if check.in_order else "no",
        "end", end_word, "partial", len(check.buffer))


def reader(host, port, seconds):
    s = connect(host, port)
    say("ready")
    check = BroadcastCheck()
    asked = []  # times of the questions not answered yet
    worst = [0.0]
    end_word = "open"

    def take():
        """Reads what came; how the connection ended, or None."""
        data, ended = receive(s, 1 << 20)
        if ended:
            return ended
        before = check.answers
        check.feed(data)
        now = time.monotonic()
        for _ in range(min(check.answers - before, len(asked))):
            worst[0] = max(worst[0], now - asked.pop(0))
        return None

    next_question = 0.0
    end = time.monotonic() + seconds
    n = 0
    while time.monotonic() < end and end_word == "open":
        now = time.monotonic()
        if now >= next_question:
            n += 1
            s.sendall(b'<q n="%d"/>\n' % n)
            asked.append(now)
            next_question = now + 0.1
        if asked:
            worst[0] = max(worst[0], now - asked[0])
        ready, _, _ = select.select([s], [], [], 0.02)
        if ready:
            end_word = take() or end_word
    # The questions still open are waited for, with a guard against a hang.
    s.settimeout(1)
    guard = time.monotonic() + 60
    while asked and end_word == "open" and time.monotonic() < guard:
        end_word = take() or end_word
    say("reader", "questions", n, "answers", check.answers, "worstms", int(worst[0] * 1000),
        "broadcasts", check.count, "inorder", "yes" if check.in_order else "no", "end", end_word)


def storm(host, port, cycles, threads):
    failed = [0]
    lock = threading.Lock()

    def run(count):
        for _ in range(count):
            try:
                s = connect(host, port)
                s.sendall(b"<s/>\n")
                s.close()
            except OSError:
                with lock:
                    failed[0] += 1

    say("ready")
    start = time.monotonic()
    workers = [threading.Thread(target=run, args=(cycles // threads + (i < cycles % threads),))
               for i in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    say("storm", "cycles", cycles, "failed", failed[0], "seconds", "%.1f" % (time.monotonic() - start))


def idle(host, port, clients):
    socks = [connect(host, port) for _ in range(clients)]
    say("ready")
    sys.stdin.read()
    for s in socks:
        s.close()
    say("closed")


def endless(host, port, clients, seconds, wanted_resets=0):
    starts = [b"<e p=\"", b"e p=", b"\xefe p="]
    block = b"x" * 65536
    socks = [connect(host, port) for _ in range(clients)]
    say("ready")
    sent = resets = 0
    poller = select.epoll()  # past the 1,024 sockets of select
    for i, s in enumerate(socks):
        s.setblocking(False)
        poller.register(s.fileno(), select.EPOLLOUT)
    index = {s.fileno(): i for i, s in enumerate(socks)}
    begun = [False] * clients
    start = time.monotonic()
    while True:
        now = time.monotonic()
        if now >= start + seconds * (5 if resets < wanted_resets else 1):
            break
        for fd, _ in poller.poll(0.1):
            i = index.get(fd)
            if i is None:
                continue
            s = socks[i]
            try:
                sent += s.send(block if begun[i] else starts[i % 3] + block)
                begun[i] = True
            except BlockingIOError:
                pass
            except OSError:
                resets += 1
                poller.unregister(fd)
                del index[fd]
                s.close()
                socks[i] = connect(host, port)
                socks[i].setblocking(False)
                poller.register(socks[i].fileno(), select.EPOLLOUT)
                index[socks[i].fileno()] = i
                begun[i] = False
    say("endless", "sent", sent, "resets", resets)
    for s in socks:
        s.close()
    say("closed")


def longline(host, port, megabytes, lines):
    s = connect(host, port)
    say("ready")
    head = b'<l c="0" n="1" p="'
    s.sendall(head + b"x" * (megabytes * 1000000 - len(head) - 4) + b'"/>\n')
    for first in range(2, lines + 2, 500):
        s.sendall(b"".join(flood_line(0, n) for n in range(first, min(first + 500, lines + 2))))
    s.sendall(flood_line(0, lines + 2)[: LINE // 2])
    say("sent", lines + 1)
    sys.stdin.read()
    s.close()
    say("closed")


def halfline(host, port, threads, seconds):
    half = b"<h p=\"" + b"x" * (30000 - 6)
    rounds = [0]
    failed = [0]
    lock = threading.Lock()
    end = time.monotonic() + seconds

    def run():
        while time.monotonic() < end:
            try:
                s = connect(host, port)
                s.sendall(half)
                s.close()
                with lock:
                    rounds[0] += 1
            except OSError:
                with lock:
                    failed[0] += 1

    say("ready")
    workers = [threading.Thread(target=run) for _ in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    say("halfline", "rounds", rounds[0], "failed", failed[0])


def held_clients(host, port, clients, take=0, period_ms=0):
    """Clients that read take bytes each period (never, with take 0)."""
    socks = [connect(host, port, receive_buffer=4096) for _ in range(clients)]
    say("ready")
    gone = set()
    stop = threading.Event()

    def sip():
        while not stop.wait(period_ms / 1000.0):
            for i, s in enumerate(socks):
                if i in gone:
                    continue
                s.setblocking(False)
                try:
                    if not s.recv(take):
                        gone.add(i)
                except BlockingIOError:
                    pass
                except OSError:
                    gone.add(i)

    sipper = threading.Thread(target=sip) if take else None
    if sipper:
        sipper.start()
    sys.stdin.read()
    stop.set()
    if sipper:
        sipper.join()
    resets = 0
    for i, s in enumerate(socks):
        if i not in gone:
            s.setblocking(False)
            try:
                while s.recv(1 << 20):
                    pass
                gone.add(i)  # an orderly end
            except BlockingIOError:
                pass
            except OSError:
                gone.add(i)
        resets += i in gone
        s.close()
    say("held", "clients", clients, "ended", resets)
    say("closed")


def deaf(host, port, clients):
    held_clients(host, port, clients)


def sipping(host, port, clients, take, period_ms):
    held_clients(host, port, clients, take, period_ms)


def main():
    mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rest = [int(a) for a in sys.argv[4:]]
    {"flood": flood, "slow": slow, "reader": reader, "storm": storm, "idle": idle,
     "endless": endless, "longline": longline,
     "halfline": halfline, "deaf": deaf, "sipping": sipping}[mode](host, port, *rest)


if __name__ == "__main__":
    main()
