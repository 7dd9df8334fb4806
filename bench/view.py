#!/usr/bin/env python3
"""The phone gallery below /view/ against the tools that do the same work.

Figures, each the median of ROUNDS (default 3) runs, every run on a new home
(so nothing is cached unless said):
  screen   a 2048 px screen-sized photo of one 24 MP JPEG through the server,
           against vipsthumbnail --size 2048 on the same file
  grid     the first /view/ grid of 48 new photos: the folder page, then its
           48 tiles at 480 px (a 2x screen) asked for a core's worth at once,
           against djpeg -scale 1/8 over the same files, one process a core at
           once; and the processor time (user and system) the server spent
           on them, against the summed time of the 48 djpeg processes
  cached   the same grid again: the page alone, and the page with its tiles
  phone    the bytes a 390x844 phone at 3x downloads for the first screen of
           a folder of 100 photos, measured in headless chromium
           (bench/view_bytes.js)

The photos are bench/thumbnails.py's (BUILD_DIR/bench-photos).
Usage: bench/view.py BUILD_DIR
"""
import os
import re
import resource
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import thumbnails  # noqa: E402

GRID = 48
TILE = 480
SCREEN = 2048


class Server:
    """velto-server on a new home holding one album "Bench" of folder."""

    def __init__(self, build, folder):
        self.home = tempfile.mkdtemp(prefix="velto-view-bench-")
        program = os.path.join(build, "program")
        shutil.copy(os.path.join(program, "templates", "velto.mdb"), os.path.join(self.home, "velto.mdb"))
        with sqlite3.connect(os.path.join(self.home, "velto.mdb")) as db:
            db.execute("INSERT INTO t_folder VALUES ('bench', 'Bench', ?, '')", (folder,))
        self.process = subprocess.Popen([os.path.join(program, "velto-server"), "--home", self.home, "--port", "0"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.stop()
            sys.exit("bench: velto-server did not start: %s" % line)
        self.base = "http://127.0.0.1:%s" % match.group(1)

    def get(self, address):
        with urllib.request.urlopen(self.base + address) as answer:
            return answer.read()

    def stop(self):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def cpu_seconds(pid):
    """User and system time of the process, its ended threads included."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def big_photo(build):
    """One 24 MP JPEG (6000 x 4000) made from a Debian background."""
    folder = os.path.join(build, "bench-screen")
    target = os.path.join(folder, "big.jpg")
    if not os.path.exists(target):
        os.makedirs(folder, exist_ok=True)
        source = thumbnails.SOURCES[0]
        width, height = thumbnails.source_size(source)
        subprocess.run(["vips", "thumbnail", source, target + "[Q=92]", "6000", "--height", "4000", "--size", "force"],
                       check=True)
    return target


def screen_round(build, photo):
    server = Server(build, os.path.dirname(photo))
    try:
        velto = timed(lambda: server.get("/view/Bench/big.jpg?fit=%d" % SCREEN))
    finally:
        server.stop()
    with tempfile.TemporaryDirectory(prefix="vips-screen-") as out:
        vips = timed(lambda: subprocess.run(["vipsthumbnail", "--size", str(SCREEN), "-o",
                                             os.path.join(out, "%s.jpg"), photo], check=True))
    return velto, vips


def grid_round(build, folder, files):
    server = Server(build, folder)
    names = [os.path.basename(f) for f in files]
    tiles = lambda: list(pool.map(lambda n: server.get("/view/Bench/%s?size=%d" % (n, TILE)), names))
    try:
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            before = cpu_seconds(server.process.pid)
            first = timed(lambda: (server.get("/view/Bench/"), tiles()))
            velto_cpu = cpu_seconds(server.process.pid) - before
            page = min(timed(lambda: server.get("/view/Bench/")) for _ in range(5))
            cached = min(timed(lambda: (server.get("/view/Bench/"), tiles())) for _ in range(3))
    finally:
        server.stop()
    before = children_cpu()
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        djpeg = timed(lambda: list(pool.map(lambda f: subprocess.run(
            ["djpeg", "-scale", "1/8", "-outfile", os.devnull, f], check=True), files)))
    djpeg_cpu = children_cpu() - before
    return first, page, cached, djpeg, velto_cpu, djpeg_cpu, velto_cpu / djpeg_cpu


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(os.environ.get("ROUNDS", "3"))
    for needed in ("vips", "vipsthumbnail", "djpeg"):
        if shutil.which(needed) is None:
            sys.exit("bench: %s not found (scripts/setup.sh)" % needed)
    photos = thumbnails.photos(build)
    # 48 of the 100, spread over their sizes (2 to 24 MP), in a folder of their own.
    folder = os.path.join(build, "bench-grid")
    chosen = photos[::2][:GRID]
    if sorted(os.listdir(folder) if os.path.isdir(folder) else []) != sorted(map(os.path.basename, chosen)):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for f in chosen:
            shutil.copy(f, folder)
    grid_files = sorted(os.path.join(folder, n) for n in os.listdir(folder))
    photo = big_photo(build)

    screen = [screen_round(build, photo) for _ in range(rounds)]
    grid = [grid_round(build, folder, grid_files) for _ in range(rounds)]
    median = lambda rows, i: statistics.median(r[i] for r in rows)
    velto, vips = median(screen, 0), median(screen, 1)
    first, page, cached, djpeg, velto_cpu, djpeg_cpu, cpu_ratio = (median(grid, i) for i in range(7))
    print("view: %d cores, median of %d" % (os.cpu_count(), rounds))
    print("  screen-sized %d px of a 24 MP JPEG  %8.3f s   vipsthumbnail %.3f s: velto %.2fx its time (goal 1)"
          % (SCREEN, velto, vips, velto / vips))
    print("  first grid, %d new photos at %d px %8.3f s   djpeg 1/8 a core at once %.3f s: velto %.2fx (goal 1.2)"
          % (GRID, TILE, first, djpeg, first / djpeg))
    print("  first grid's processor time         %8.3f s   the %d djpeg processes %.3f s: velto %.2fx"
          % (velto_cpu, GRID, djpeg_cpu, cpu_ratio))
    print("  cached grid page                   %8.3f ms (goal 5 ms)" % (page * 1000))
    print("  cached grid page and %d tiles      %8.3f ms" % (GRID, cached * 1000))
    bytes_tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "view_bytes.js")
    result = subprocess.run(["node", bytes_tool, "--server", os.path.join(build, "program", "velto-server"),
                             "--photos", os.path.dirname(photos[0])], capture_output=True, text=True)
    measured = [line for line in result.stdout.splitlines() if line.startswith("phone")]
    print("  " + (measured[0] if measured else "phone bytes: not measured: " + (result.stdout + result.stderr)[-300:]))


if __name__ == "__main__":
    main()
