#!/usr/bin/env python3
"""Start-up and peak memory of Salvo's one-frame run against the bare SDL2 floor, side by side.

Both programs run alternately, each as a whole process from exec to exit, so the machine's load
falls on both alike. Budgets: Salvo's median time <= 1.15 x the floor's, its peak <= floor + 10 MB.
Usage: bench/startup.py [--build build] [--runs 15] [--size 1920x1080]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIME_RATIO = 1.15
EXTRA_MB = 10.0


def run_once(cmd, env):
    """Wall time in ms and peak resident memory in MB of one whole process."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{cmd[0]} failed:\n{err}")
    return elapsed, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--size", default="1920x1080")
    args = ap.parse_args()

    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
    data = tempfile.mkdtemp(prefix="salvo-startup-")
    try:
        floor = [os.path.join(args.build, "bench", "salvo_floor"), "--headless", "--size", args.size]
        salvo = [os.path.join(args.build, "salvo"), "--headless", "--frames", "1", "--size", args.size,
                 "--data-dir", data]
        # One warm-up each, so both start with the files in the page cache and the data folder made.
        run_once(floor, env)
        run_once(salvo, env)
        figures = {"floor": [], "salvo": []}
        for _ in range(args.runs):
            figures["floor"].append(run_once(floor, env))
            figures["salvo"].append(run_once(salvo, env))
    finally:
        shutil.rmtree(data, ignore_errors=True)

    med = {k: (statistics.median(t for t, _ in v), statistics.median(m for _, m in v)) for k, v in figures.items()}
    for name, (ms, mb) in med.items():
        print(f"{name:5}: median {ms:6.1f} ms, peak {mb:6.1f} MB over {args.runs} runs")
    ratio = med["salvo"][0] / med["floor"][0]
    extra = med["salvo"][1] - med["floor"][1]
    time_ok, mem_ok = ratio <= TIME_RATIO, extra <= EXTRA_MB
    print(f"time:   {ratio:.2f} x the floor (budget {TIME_RATIO:.2f}) {'ok' if time_ok else 'OVER'}")
    print(f"memory: floor + {extra:.1f} MB (budget +{EXTRA_MB:.0f} MB) {'ok' if mem_ok else 'OVER'}")
    return 0 if time_ok and mem_ok else 1


if __name__ == "__main__":
    sys.exit(main())
