#!/usr/bin/env python3
"""First listing's thumbnails of a page of 100 new photos, against vipsthumbnail
and against the decode floor.

The photos are Debian's mate-backgrounds JPEGs scaled with vips to sizes
spread evenly from 2 to 24 megapixels, made once into BUILD_DIR/bench-photos.
Figures, each the median of ROUNDS (default 3) runs on warm files:
  velto   velto-thumbnail-bench, each in a fresh home: the first listing of
          the folder (all 100 on one page) through the router, and
          MakeAll over the 100 as one page
  vips    vipsthumbnail over the same 100 files in one process, 48x48 box
  floor   djpeg -scale 1/8 of each file: their sum divided by the cores, or
          the slowest single file where that is longer
  djpeg   the same djpeg runs, as many at once as there are cores: what the
          machine gives in parallel at the moment (shared machines are busy)

Usage: bench/thumbnails.py BUILD_DIR
"""
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

PHOTOS = 100
SOURCES = sorted(glob.glob("/usr/share/backgrounds/mate/nature/*.jpg")
                 + glob.glob("/usr/share/backgrounds/mate/abstract/Elephants*.jpg")
                 + glob.glob("/usr/share/backgrounds/mate/desktop/*.jpg"))


def megapixels(index):
    return 2 + 22 * index / (PHOTOS - 1)


def source_size(path):
    out = subprocess.run(["vipsheader", "-f", "width", path], capture_output=True, text=True, check=True)
    width = int(out.stdout)
    out = subprocess.run(["vipsheader", "-f", "height", path], capture_output=True, text=True, check=True)
    return width, int(out.stdout)


def make_photo(index, folder):
    source = SOURCES[index % len(SOURCES)]
    target = os.path.join(folder, "photo%03d.jpg" % index)
    width, height = source_size(source)
    scale = (megapixels(index) * 1e6 / (width * height)) ** 0.5
    subprocess.run(["vips", "resize", source, target + "[Q=90]", "%.6f" % scale], check=True)
    return target


def photos(build):
    folder = os.path.join(build, "bench-photos")
    made = sorted(glob.glob(os.path.join(folder, "photo*.jpg")))
    if len(made) == PHOTOS:
        return made
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        return sorted(pool.map(lambda i: make_photo(i, folder), range(PHOTOS)))


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("bench: %s failed: %s%s" % (command[0], result.stdout, result.stderr))
    return elapsed, result.stdout


def velto_run(tool, folder):
    with tempfile.TemporaryDirectory(prefix="velto-thumbs-") as home:
        _, out = timed([tool, home, folder])
    # "made 100 of 100: page 812.3 ms, listing 830.1 ms with 100 thumbnails, cached 0.4 ms"
    figure = lambda name: float(out.split(name + " ")[1].split(" ms")[0]) / 1000
    return figure("listing"), figure("page"), figure("cached")


def vipsthumbnail_run(files):
    with tempfile.TemporaryDirectory(prefix="vips-thumbs-") as out:
        elapsed, _ = timed(["vipsthumbnail", "--size", "48x48", "-o", os.path.join(out, "%s.jpg")] + files)
    return elapsed


def floor_run(files):
    each = [timed(["djpeg", "-scale", "1/8", "-outfile", os.devnull, f])[0] for f in files]
    return max(sum(each) / os.cpu_count(), max(each)), sum(each), max(each)


def parallel_floor_run(files):
    start = time.perf_counter()
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(lambda f: timed(["djpeg", "-scale", "1/8", "-outfile", os.devnull, f]), files))
    return time.perf_counter() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(os.environ.get("ROUNDS", "3"))
    tool = os.path.join(build, "bench", "velto-thumbnail-bench")
    for needed in ("vips", "vipsheader", "vipsthumbnail", "djpeg", tool):
        if shutil.which(needed) is None:
            sys.exit("bench: %s not found (make build, scripts/setup.sh)" % needed)
    if not SOURCES:
        sys.exit("bench: no photos in /usr/share/backgrounds/mate (scripts/setup.sh)")
    files = photos(build)
    load = os.getloadavg()[0]
    pixels = sum(w * h for w, h in map(source_size, files)) / 1e6

    velto, page, cached, vips, floor, parallel = [], [], [], [], [], []
    for _ in range(rounds):
        first, whole_page, again = velto_run(tool, os.path.dirname(files[0]))
        velto.append(first)
        page.append(whole_page)
        cached.append(again)
        vips.append(vipsthumbnail_run(files))
        floor.append(floor_run(files))
        parallel.append(parallel_floor_run(files))
    v, c, t = statistics.median(velto), statistics.median(cached), statistics.median(vips)
    m = statistics.median(page)
    f = sorted(floor)[len(floor) // 2]
    p = statistics.median(parallel)
    print("thumbnails: %d new photos of 2 to 24 MP (%.0f MP in all), %d cores, median of %d"
          % (len(files), pixels, os.cpu_count(), rounds))
    print("  velto first listing   %8.3f s" % v)
    print("  velto MakeAll         %8.3f s" % m)
    print("  velto listing cached  %8.3f ms" % (c * 1000))
    print("  vipsthumbnail         %8.3f s   velto %.1fx faster (goal 5x)" % (t, t / v))
    print("  decode floor          %8.3f s   (djpeg 1/8: %.3f s summed, slowest %.3f s); velto %.2fx it (goal 1.5x)"
          % (f[0], f[1], f[2], v / f[0]))
    print("  djpeg 1/8, %2d at once %8.3f s   velto %.2fx it (goal 1.0)" % (os.cpu_count(), p, v / p))
    print("  load average at start %8.2f" % load)


if __name__ == "__main__":
    main()
