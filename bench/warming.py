#!/usr/bin/env python3
"""A listing while thumbnails are made ahead, against the same listing on an
idle server.

Two velto-servers, each on a new home, both with the album "Bench": the 100
photos of bench/thumbnails.py (2 to 24 MP, BUILD_DIR/bench-photos), whose
thumbnails each server has made ahead before the measuring starts. The
second then gets a second album, "Load": LOAD (default 5,000) new names for
those photos (hard links, so no disk is spent; each name's checksum chosen
so that no two share a thumbnail), all to be made in three sizes, which
keeps its worker busy while the listings run.

Then FIRST (default 7) first listings of 100 new photos on each server at
once, whose thumbnails neither server has (a new album "FirstN" of hard links
to the same photos under new names), the two servers taking turns to go
first; reported: the median time of each and the median of the per-pair
ratios (goal 1.2).

Then PAIRS (default 120) pairs of requests, alternating: the listing on the
idle server, then the same on the warming one. Each pair is a fresh pause
apart (0.4 to 0.7 s, longer than the worker's pause after a request), so
every request of the warming server lands while its worker decodes. The
listings: the classic folder page of all 100 photos (action=lt, 100 a page)
and the view's grid of the folder. Reported: each listing's median time on
both servers and the median of the per-pair ratios (goal 1.2), and how many
thumbnails the warming server made meanwhile. Only pairs whose view grid
from the warming server still said "Preparing thumbnails" are counted.

Usage: bench/warming.py BUILD_DIR
"""
import http.client
import os
import queue
import random
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import thumbnails  # noqa: E402

LISTINGS = [("classic page of 100", "/Bench/?action=lt", "pagetype=all"), ("view grid", "/view/Bench/", "")]


def name_checksum(name):
    """The thumbnail name's checksum of a file name (RFC 1071, as the gallery's)."""
    data = name.encode()
    total = sum(data[i] | (data[i + 1] << 8) for i in range(0, len(data) - 1, 2))
    if len(data) % 2:
        total += data[-1]
    total = (total >> 16) + (total & 0xFFFF)
    total = (total >> 16) + (total & 0xFFFF)
    return ~total & 0xFFFF


def stem(path, name):
    """What a thumbnail's name is made of: the write second and the name's checksum."""
    return int(os.stat(path).st_mtime), name_checksum(name)


def make_load(photos, folder, count, prefix="load", used=None):
    """count hard links to the photos, no two of them (nor a photo itself, nor one in used) sharing a thumbnail."""
    if used is None:
        used = set()
    used.update(stem(p, os.path.basename(p)) for p in photos)
    made = 0
    candidate = 0
    while made < count:
        photo = photos[made % len(photos)]
        name = "%s%06d.jpg" % (prefix, candidate)
        candidate += 1
        key = stem(photo, name)
        if key in used:
            continue
        used.add(key)
        os.link(photo, os.path.join(folder, name))
        made += 1


class Server:
    """velto-server on a new home; its output lines are read as they come."""

    def __init__(self, build, albums):
        self.home = tempfile.mkdtemp(prefix="velto-warming-bench-")
        program = os.path.join(build, "program")
        self.database = os.path.join(self.home, "velto.mdb")
        shutil.copy(os.path.join(program, "templates", "velto.mdb"), self.database)
        for alias, folder in albums:
            self.add_album(alias, folder)
        self.process = subprocess.Popen([os.path.join(program, "velto-server"), "--home", self.home, "--port", "0"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.stop()
            sys.exit("bench: velto-server did not start: %s" % line)
        self.port = int(match.group(1))
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def add_album(self, alias, folder):
        with sqlite3.connect(self.database) as db:
            db.execute("INSERT INTO t_folder VALUES (?, ?, ?, '')", (alias.lower(), alias, folder))

    def wait_for_line(self, prefix, limit):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            try:
                line = self.lines.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                break
            if line.startswith(prefix):
                return line
        sys.exit("bench: no line \"%s...\" from velto-server within %d s" % (prefix, limit))

    def get(self, path, cookie):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        headers = {"Cookie": cookie} if cookie else {}
        start = time.perf_counter()
        connection.request("GET", path, headers=headers)
        body = connection.getresponse().read()
        took = time.perf_counter() - start
        connection.close()
        return took, body

    def made(self):
        """The files of the thumbnail folder, those of its sub-folders of sized ones included."""
        folder = os.path.join(self.home, "thumbnail")
        return sum(len(files) for _, _, files in os.walk(folder))

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    pairs = int(os.environ.get("PAIRS", "120"))
    load = int(os.environ.get("LOAD", "5000"))
    first_rounds = int(os.environ.get("FIRST", "7"))
    photos = thumbnails.photos(build)
    folder = os.path.dirname(photos[0])
    load_folder = os.path.join(build, "bench-warming-load")
    # Made again each run: the photos' write times decide which names collide.
    shutil.rmtree(load_folder, ignore_errors=True)
    os.makedirs(load_folder)
    used = set()
    make_load(photos, load_folder, load, "load", used)
    first_folders = []
    for round_number in range(first_rounds):
        first_folder = os.path.join(build, "bench-warming-first%d" % round_number)
        shutil.rmtree(first_folder, ignore_errors=True)
        os.makedirs(first_folder)
        make_load(photos, first_folder, len(photos), "first%d_" % round_number, used)
        first_folders.append(first_folder)

    idle = Server(build, [("Bench", folder)])
    warming = Server(build, [("Bench", folder)])
    try:
        for server in (idle, warming):
            server.wait_for_line("Thumbnails ready: ", 600)
        warming.add_album("Load", load_folder)
        warming.wait_for_line("Preparing thumbnails: ", 60)
        made_before = warming.made()
        # A first request of each, so neither pays for a cold start.
        for server in (idle, warming):
            for _, path, cookie in LISTINGS:
                server.get(path, cookie)
        first = ([], [])
        for round_number, first_folder in enumerate(first_folders):
            alias = "First%d" % round_number
            order = [(0, idle), (1, warming)]
            if round_number % 2:
                order.reverse()
            for side, server in order:
                time.sleep(random.uniform(0.4, 0.7))
                # Asked at once, before either warmer looks at the album list again.
                server.add_album(alias, first_folder)
                took, body = server.get("/%s/?action=lt" % alias, "pagetype=all")
                shown = body.count(b'src="/thumbnail/')
                if shown != len(photos):
                    sys.exit("bench: a first listing showed %d thumbnails of %d" % (shown, len(photos)))
                first[side].append(took)
        first_made = warming.made() - made_before
        times = {name: ([], []) for name, _, _ in LISTINGS}
        taken = 0
        for _ in range(pairs):
            pair = []
            for name, path, cookie in LISTINGS:
                time.sleep(random.uniform(0.4, 0.7))
                took_idle, _ = idle.get(path, cookie)
                time.sleep(random.uniform(0.4, 0.7))
                took_warming, body = warming.get(path, cookie)
                pair.append((name, took_idle, took_warming))
            if body.find(b"Preparing thumbnails") < 0:
                break  # warming ended: the rest would compare two idle servers
            taken += 1
            for name, took_idle, took_warming in pair:
                times[name][0].append(took_idle)
                times[name][1].append(took_warming)
        made = warming.made() - made_before
    finally:
        idle.stop()
        warming.stop()

    if first_folders:
        ratio = statistics.median([w / i for i, w in zip(*first)])
        print("first listing of 100 new photos during warming: %d pairs, %d cores; %d thumbnails made meanwhile"
              % (len(first_folders), os.cpu_count(), first_made))
        print("  %-22s idle %8.3f ms  warming %8.3f ms  ratio median %.2fx (goal 1.2) %s"
              % ("classic first listing", statistics.median(first[0]) * 1000, statistics.median(first[1]) * 1000,
                 ratio, "met" if ratio <= 1.2 else "MISSED"))
        for first_folder in first_folders:
            shutil.rmtree(first_folder, ignore_errors=True)
    print("listing during warming: %d of %d pairs while warming, alternating, %d cores; %d thumbnails made meanwhile"
          % (taken, pairs, os.cpu_count(), made))
    if not taken:
        sys.exit("bench: warming ended before the first pair; raise LOAD")
    for name, (on_idle, on_warming) in times.items():
        ratios = [w / i for i, w in zip(on_idle, on_warming)]
        ratio = statistics.median(ratios)
        print("  %-22s idle %8.3f ms  warming %8.3f ms  ratio median %.2fx (goal 1.2) %s"
              % (name, statistics.median(on_idle) * 1000, statistics.median(on_warming) * 1000, ratio,
                 "met" if ratio <= 1.2 else "MISSED"))


if __name__ == "__main__":
    main()
