#!/usr/bin/env python3
"""The warmer's rate on camera-sized photos, against djpeg on every core.

PHOTOS (default 20) photos of 4000x3000, made by libvips from the desktop
backgrounds (BUILD_DIR/bench-camera), once baseline, once progressive and
once progressive with a camera's 320x240 thumbnail in an EXIF block.
For each kind, a velto-server on a new home with the photos as its one
album is timed from its start until its warmer's first round ends
("Thumbnails ready"), having made each photo's three sizes; its processor
time is its children's. Then `djpeg -scale 1/8` of the same files, one
process a core at a time: the decode floor on this machine.

The round's end is told on the warmer's second-long ticks: take enough
photos that a run lasts several seconds. ONLY (e.g. "baseline") picks kinds.

Usage: bench/camera_warming.py BUILD_DIR [BUILD_DIR...]  (each one run)
"""
import os
import resource
import shutil
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import thumbnails  # noqa: E402
import warming  # noqa: E402

PHOTOS = int(os.environ.get("PHOTOS", "20"))
KINDS = (("baseline", "[Q=90]"), ("progressive", "[Q=90,interlace]"), ("progr.+exif", "[Q=90,interlace]"))


def with_exif_thumbnail(path):
    """A 320x240 thumbnail in an EXIF block of its own right after the SOI."""
    small = path + ".small.jpg"
    subprocess.run(["vips", "thumbnail", path, small + "[Q=80,strip]", "320", "--height", "240"], check=True)
    with open(small, "rb") as f:
        thumbnail = f.read()
    os.unlink(small)
    u16 = lambda v: struct.pack("<H", v)
    u32 = lambda v: struct.pack("<I", v)
    tiff = (b"II" + u16(42) + u32(8) + u16(0) + u32(14) +
            u16(2) + u16(0x0201) + u16(4) + u32(1) + u32(44) + u16(0x0202) + u16(4) + u32(1) + u32(len(thumbnail)) +
            u32(0) + thumbnail)
    with open(path, "rb") as f:
        photo = f.read()
    block = b"Exif\0\0" + tiff
    with open(path, "wb") as f:
        f.write(photo[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + photo[2:])


def make(index, folder, options):
    target = os.path.join(folder, "camera%03d.jpg" % index)
    source = thumbnails.SOURCES[index % len(thumbnails.SOURCES)]
    subprocess.run(["vips", "thumbnail", source, target + options, "4000", "--height", "3000", "--size", "force"],
                   check=True)
    if "exif" in folder:
        with_exif_thumbnail(target)
    return target


def camera_photos(build, kind, options):
    folder = os.path.join(build, "bench-camera", kind.replace("progr.+", "progressive-"))
    made = sorted(f for f in os.listdir(folder)) if os.path.isdir(folder) else []
    if len(made) == PHOTOS:
        return folder, [os.path.join(folder, f) for f in made]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        return folder, sorted(pool.map(lambda i: make(i, folder, options), range(PHOTOS)))


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def warm(build, folder):
    cpu = children_cpu()
    start = time.perf_counter()
    server = warming.Server(build, [("Camera", folder)])
    server.wait_for_line("Thumbnails ready", 600)
    took = time.perf_counter() - start
    made = server.made()
    server.stop()
    return took, children_cpu() - cpu, made


def djpeg_all_cores(files):
    start = time.perf_counter()
    with ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(lambda f: thumbnails.timed(["djpeg", "-scale", "1/8", "-outfile", os.devnull, f]), files))
    return time.perf_counter() - start


def main():
    builds = sys.argv[1:] or ["build"]
    for needed in ("vips", "djpeg"):
        if shutil.which(needed) is None:
            sys.exit("bench: %s not found (scripts/setup.sh)" % needed)
    print("%d photos of 4000x3000 a kind, %d cores" % (PHOTOS, os.cpu_count()))
    only = os.environ.get("ONLY", "").split()
    for kind, options in KINDS:
        if only and kind not in only:
            continue
        folder, files = camera_photos(builds[0], kind, options)
        floor = djpeg_all_cores(files)
        print("  %-11s djpeg 1/8, %2d at once: %6.2f s, %5.1f photos/s" %
              (kind, os.cpu_count(), floor, PHOTOS / floor))
        for build in builds:
            took, cpu, made = warm(build, folder)
            print("  %-11s %-28s %6.2f s, %5.1f photos/s (%.2fx djpeg's time), %.1f CPU s, %d files" %
                  (kind, build, took, PHOTOS / took, took / floor, cpu, made))


if __name__ == "__main__":
    main()
