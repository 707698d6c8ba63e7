#!/usr/bin/env python3
"""Reads and writes the files of a saved library folder with Python's plistlib, as the
reference for storage/save and storage/load (bench/librarysize_bench.cpp).

    NEWSDROP_BENCH_KEEP=/tmp/libs newsdrop_bench --benchmark_filter='storage/save/5000x200'
    python3 bench/plistlib_storage.py /tmp/libs/many load
    python3 bench/plistlib_storage.py /tmp/libs/many save

Run each mode in a process of its own: the peak resident size is the process's.
"""
import os
import plistlib
import resource
import sys
import tempfile
import time


def library_files(folder):
    files = [os.path.join(folder, "Feeds.newsdrop")]
    caches = os.path.join(folder, "Caches")
    files += [os.path.join(caches, name) for name in sorted(os.listdir(caches))]
    return files


def main():
    folder, mode = sys.argv[1], sys.argv[2]
    files = library_files(folder)
    loaded = []
    start = time.perf_counter()
    for path in files:
        with open(path, "rb") as f:
            loaded.append(plistlib.load(f))
    load_seconds = time.perf_counter() - start
    if mode == "load":
        seconds = load_seconds
    else:
        with tempfile.TemporaryDirectory() as out:
            start = time.perf_counter()
            for index, value in enumerate(loaded):
                with open(os.path.join(out, str(index)), "wb") as f:
                    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY, sort_keys=True)
            seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"plistlib {mode} {os.path.basename(folder)}: {seconds * 1000:.0f} ms, "
          f"{len(files)} files, peak_rss {peak:.0f} MiB")


if __name__ == "__main__":
    main()
