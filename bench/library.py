#!/usr/bin/env python3
"""A large library through velto-server: how its costs hold as photos grow.

The bench makes a library of PHOTOS small real JPEGs (default 1,000,000):
one album "Big" of one folder of BIG photos (default 100,000), and three
albums of year/month/day folders holding the rest. Each photo is a hard
link to one of 36 tiny JPEGs, one a month of three years, each with its
EXIF date, so the files cost next to nothing on disk. TAGS photos of the big
folder (default 100,000) carry a tag with the common word "beach", stored
by their place.

The thumbnail cache is capped at 1 MiB, so the warmer soon stops making
pictures and the figures are those of the walk and the pages.

Figures (one run):
  start-up    from the server's start to its first answer of /
  walk        from the start until the warmer's first round ends ("Thumbnails
              ready"): the walk, the indexes it keeps and the capped
              warming are over; and the processor time till then
  memory      the server's resident memory then, and its peak
  chunk       /view/Big/?from=N&part=1, the grid's chunk of 60 tiles, first
              and last of the big folder, on first asking and asked again
  viewer      the bytes of one photo's viewer page in the big folder, as
              sent, and gzip-compressed when the client takes it
  search      /view/search?q=beach, the median of 5
  timeline    /view/timeline across the albums: its first page, a year's
              jump as the scrubber fetches it (?year=Y&part=1) and as a page,
              a chunk down the oldest year (?older=CURSOR&part=1) and a
              photo's viewer opened from it (?in=timeline), and the first
              page and a year's jump of a share link's holder from another
              address, links to the album Big, to Family/2021 and to
              Family/2020/01/01; the medians of 7
  new photo   from a photo's link into a day folder until the search finds
              it by its name, and the server's processor time meanwhile

Usage: bench/library.py SERVER [SERVER...]  (each a velto-server binary,
e.g. build/program/velto-server; each runs on the same library in turn)
PHOTOS, BIG, TAGS may be set; KEEP=1 keeps the library in TMPDIR.
"""
import gzip
import http.client
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PHOTOS = int(os.environ.get("PHOTOS", "1000000"))
BIG = int(os.environ.get("BIG", "100000"))
TAGS = int(os.environ.get("TAGS", "100000"))
YEARS = (2020, 2021, 2022)
# Share links (token, folder, a year to jump to): to a whole album, to the
# middle year of another, whose newer photos its timeline passes over, and
# to its first day, a small folder below all the rest.
LINKS = (("0123456789abcdef0123456789abcdef", "Big", YEARS[1]),
         ("fedcba9876543210fedcba9876543210", "Family/2021", YEARS[1]),
         ("00112233445566778899aabbccddeeff", "Family/2020/01/01", YEARS[0]))
DATED_ALBUMS = ("Family", "Travel", "Garden")


def make_sources(folder):
    """36 tiny JPEGs, one a month, their EXIF dates the 15th at noon."""
    from PIL import Image  # python3-pil, as the other benches use
    sources = {}
    for year in YEARS:
        for month in range(1, 13):
            path = os.path.join(folder, "src-%d-%02d.jpg" % (year, month))
            image = Image.new("RGB", (32, 24), (month * 20, year % 100, 90))
            exif = Image.Exif()
            exif[0x8769] = {0x9003: "%d:%02d:15 12:00:00" % (year, month)}
            image.save(path, quality=80, exif=exif)
            sources[(year, month)] = path
    return sources


def make_library(root, sources):
    started = time.perf_counter()
    big = os.path.join(root, "big")
    os.makedirs(big)
    for i in range(BIG):
        os.link(sources[(YEARS[i % 3], 1 + i % 12)], os.path.join(big, "IMG_%06d.JPG" % i))
    rest = PHOTOS - BIG
    days = [(y, m, d) for y in YEARS for m in range(1, 13) for d in range(1, 29)]
    per_album = rest // len(DATED_ALBUMS)
    last_name = None
    made = 0
    for a, album in enumerate(DATED_ALBUMS):
        count = per_album if a < len(DATED_ALBUMS) - 1 else rest - per_album * (len(DATED_ALBUMS) - 1)
        per_day = max(1, count // len(days))
        left = count
        for (year, month, day) in days:
            if left <= 0:
                break
            folder = os.path.join(root, album.lower(), str(year), "%02d" % month, "%02d" % day)
            os.makedirs(folder)
            n = left if (year, month, day) == days[-1] else min(per_day, left)
            for k in range(n):
                last_name = "DSC_%s_%07d.JPG" % (album[0], made)
                os.link(sources[(year, month)], os.path.join(folder, last_name))
                made += 1
            left -= n
    print("library: %d photos (%d in one folder, %d in day folders) made in %.1f s" %
          (BIG + made, BIG, made, time.perf_counter() - started), flush=True)
    return last_name


class Server:
    def __init__(self, binary, root, catalogue):
        self.home = tempfile.mkdtemp(prefix="velto-library-bench-")
        shutil.copy(catalogue, os.path.join(self.home, "velto.mdb"))
        with open(os.path.join(self.home, "velto.conf"), "w") as conf:
            conf.write("[Options]\nThumbnailCacheLimitMB=1\nWebShare=0\n")
        self.started = time.perf_counter()
        self.process = subprocess.Popen([binary, "--home", self.home, "--port", "0"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.stop()
            sys.exit("bench: velto-server did not start: %s" % line)
        self.port = int(match.group(1))
        # Its later lines are read as they come: a full or closed pipe would stop it.
        self.warmed = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("Thumbnails ready"):
                self.warmed.set()

    def get(self, path, gzip_ok=False, guest=None):
        """guest: a share link's cookie, sent from 127.0.0.2, another machine."""
        source = ("127.0.0.2", 0) if guest is not None else None
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=600, source_address=source)
        headers = {"Host": "localhost"}
        if gzip_ok:
            headers["Accept-Encoding"] = "gzip"
        if guest:
            headers["Cookie"] = guest
        start = time.perf_counter()
        connection.request("GET", path, headers=headers)
        answer = connection.getresponse()
        body = answer.read()
        took = time.perf_counter() - start
        self.cookie = (answer.getheader("Set-Cookie") or "").split(";")[0]
        connection.close()
        return took, answer.status, body

    def memory(self):
        fields = {}
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        return fields.get("VmRSS", "?"), fields.get("VmHWM", "?")

    def cpu(self):
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def until(work, limit):
    end = time.perf_counter() + limit
    while time.perf_counter() < end:
        if work():
            return True
        time.sleep(0.05)
    return False


def timeline(server):
    _, _, oldest = server.get("/view/timeline?year=%d" % YEARS[0])
    far = re.findall(rb'href="/view/timeline\?older=([^"]*)"', oldest)
    targets = [("first page", "/view/timeline"),
               ("a year's jump", "/view/timeline?year=%d&part=1" % YEARS[1]),
               ("a year's page", "/view/timeline?year=%d" % YEARS[1])]
    if far:
        targets.append(("far chunk", "/view/timeline?older=%s&part=1" % far[-1].decode().replace("&amp;", "&")))
    targets.append(("viewer", "/view/Big/IMG_%06d.JPG?in=timeline" % (BIG // 2)))
    # A share link's holder sees the timeline of its folder alone.
    for token, folder, year in LINKS:
        server.get("/s/" + token, guest="")
        targets.append(("of a link to %s, first page" % folder, "/view/timeline", server.cookie))
        targets.append(("of a link to %s, a year's jump" % folder, "/view/timeline?year=%d&part=1" % year,
                        server.cookie))
    for label, target, *guest in targets:
        times = []
        for _ in range(7):
            took, status, body = server.get(target, guest=guest[0] if guest else None)
            times.append(took)
        print("timeline %s: median %.1f ms (first %.1f ms), %d tiles, %d bytes, status %d" %
              (label, statistics.median(times) * 1000, times[0] * 1000, body.count(b"class=\"tile"), len(body),
               status), flush=True)


def measure(binary, root, catalogue, last_name):
    print("\n== %s" % binary, flush=True)
    server = Server(binary, root, catalogue)
    try:
        until(lambda: server.get("/")[1] == 200, 120)
        print("start-up to first answer: %.3f s" % (time.perf_counter() - server.started), flush=True)
        # The warmer's first round ends after its walk, the indexes it keeps
        # and the thumbnails up to the cap.
        server.warmed.wait(7200)
        walked = time.perf_counter() - server.started
        found = until(lambda: ("/%s\"" % last_name).encode() in server.get("/view/search?q=" + last_name)[2], 600)
        print("walk until the first warming round ends: %.1f s, %.1f s of its processor time; the last album's photo %s" %
              (walked, server.cpu(), "found" if found else "not found"), flush=True)
        rss, peak = server.memory()
        print("memory after the walk: %s (peak %s)" % (rss, peak), flush=True)
        last = (BIG // 60) * 60 if BIG % 60 else BIG - 60
        for label, start in (("first", 0), ("last", last)):
            cold, status, body = server.get("/view/Big/?from=%d&part=1" % start)
            warm, _, _ = server.get("/view/Big/?from=%d&part=1" % start)
            print("%s /view/ chunk of the %d folder: %.1f ms, asked again %.1f ms (%d tiles, status %d)" %
                  (label, BIG, cold * 1000, warm * 1000, body.count(b"class=\"tile"), status), flush=True)
        _, _, page = server.get("/view/Big/IMG_%06d.JPG" % (BIG // 2))
        _, _, packed = server.get("/view/Big/IMG_%06d.JPG" % (BIG // 2), gzip_ok=True)
        try:
            unpacked = len(gzip.decompress(packed))
        except OSError:
            unpacked = len(packed)
        print("viewer page: %d bytes, %d bytes to a client that takes gzip (%d inflated)" %
              (len(page), len(packed), unpacked), flush=True)
        times = []
        for _ in range(5):
            took, _, body = server.get("/view/search?q=beach")
            times.append(took)
        print("search of a common word (%d tags): median %.1f ms, %d tiles" %
              (TAGS, statistics.median(times) * 1000, body.count(b"class=\"tile")), flush=True)
        timeline(server)
        # The server idles a moment so its processor time is the new photo's.
        time.sleep(3)
        day = os.path.join(root, DATED_ALBUMS[0].lower(), str(YEARS[0]), "01", "01")
        name = "NEW_%d.JPG" % int(time.time())
        before_cpu = server.cpu()
        added = time.perf_counter()
        shutil.copy(os.path.join(root, "..", "sources", "src-%d-01.jpg" % YEARS[0]), os.path.join(day, name))
        found = until(lambda: ("/%s\"" % name).encode() in server.get("/view/search?q=" + name)[2], 120)
        took = time.perf_counter() - added
        print("one new photo found by the search: %.2f s%s, %.2f s of the server's processor time" %
              (took, "" if found else " (not found)", server.cpu() - before_cpu), flush=True)
        os.unlink(os.path.join(day, name))
    finally:
        server.stop()


def main():
    binaries = sys.argv[1:]
    if not binaries:
        sys.exit(__doc__)
    work = tempfile.mkdtemp(prefix="velto-library-")
    try:
        sources = os.path.join(work, "sources")
        os.makedirs(sources)
        root = os.path.join(work, "albums")
        os.makedirs(root)
        last_name = make_library(root, make_sources(sources))
        catalogue = os.path.join(work, "velto.mdb")
        program = os.path.dirname(os.path.abspath(binaries[0]))
        shutil.copy(os.path.join(program, "templates", "velto.mdb"), catalogue)
        db = sqlite3.connect(catalogue)
        db.execute("DELETE FROM t_folder")
        db.execute("INSERT INTO t_folder VALUES ('big', 'Big', ?, '')", (os.path.join(root, "big"),))
        for album in DATED_ALBUMS:
            db.execute("INSERT INTO t_folder VALUES (?, ?, ?, '')",
                       (album.lower(), album, os.path.join(root, album.lower())))
        # Tags by their place, as a tag stored by the server is: the columns
        # and their index as the server's first open adds them.
        columns = [row[1] for row in db.execute("PRAGMA table_info(t_tag)")]
        if "f_path" not in columns:
            db.execute("ALTER TABLE t_tag ADD COLUMN f_album TEXT COLLATE NOCASE")
            db.execute("ALTER TABLE t_tag ADD COLUMN f_path TEXT")
            db.execute("CREATE INDEX IF NOT EXISTS ix_tag_place ON t_tag (f_album, f_path)")
        db.executemany("INSERT INTO t_tag (f_name, f_create, f_modify, f_tag, f_album, f_path) "
                       "VALUES ('00000_2', '20200101000000', '20200101000000', ?, 'big', ?)",
                       (("holiday beach %d" % i, "IMG_%06d.JPG" % i) for i in range(min(TAGS, BIG))))
        # The links, in the table as the server's first open adds it.
        db.execute("CREATE TABLE IF NOT EXISTS t_share_link (f_id INTEGER PRIMARY KEY, f_token TEXT NOT NULL UNIQUE, "
                   "f_label TEXT, f_album TEXT COLLATE NOCASE, f_path TEXT, f_expiry INTEGER, f_password TEXT, "
                   "f_download INTEGER, f_add INTEGER, f_created INTEGER, f_used INTEGER, f_revoked INTEGER, "
                   "f_added_bytes INTEGER DEFAULT 0)")
        for token, folder, _ in LINKS:
            album, _, inside = folder.partition("/")
            db.execute("INSERT INTO t_share_link (f_token, f_label, f_album, f_path, f_expiry, f_password, f_download, "
                       "f_add, f_created, f_used, f_revoked) VALUES (?, 'bench', ?, ?, 0, '', 1, 0, 0, 0, 0)",
                       (token, album.lower(), inside))
        db.commit()
        db.close()
        print("catalogue: %d tags" % min(TAGS, BIG), flush=True)
        for binary in binaries:
            measure(binary, root, catalogue, last_name)
    finally:
        if os.environ.get("KEEP") != "1":
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
