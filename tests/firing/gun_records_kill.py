#!/usr/bin/env python3
"""Per-gun records through the real program: two bursts on a magazine gun and one on a belt gun
land under their own keys, and a finished burst survives the process being killed mid-burst.

usage: gun_records_kill.py SALVO WORKDIR
"""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

SALVO, WORK = sys.argv[1], sys.argv[2]
DATA = os.path.join(WORK, "data")
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
FLAGS = ["--headless", "--seed", "1", "--data-dir", DATA, "--banner-url", "http://127.0.0.1:9"]

# Seat, cock and set automatic, as a player would (MG4 at position 0, MG2 at 2 under seed 1).
READY = """frames 30
tap clip
frames 20
swipe rel_button -400 0 12
frames 10
swipe lock -250 0 8
frames 20
"""
CHOOSER = "frames 200\ntap btn_continue\nframes 90\ntap btn_weapons\nframes 30\nprint txt_card_rounds:text\n"
BURST = "press trigger\nframes {n}\nrelease\nframes 2\n"


def script(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write(text)
    return path


def stats(gun):
    db = sqlite3.connect(f"file:{os.path.join(DATA, 'settings.sqlite3')}?mode=ro", uri=True)
    try:
        rows = dict(db.execute("SELECT key, value FROM prefs").fetchall())
        ok = db.execute("PRAGMA integrity_check").fetchone()[0]
    finally:
        db.close()
    assert ok == "ok", ok
    return tuple(rows.get(f"stat_{k}_{gun}") for k in ("rounds", "bursts", "longest", "rpm"))


def run(gun, text, name):
    out = subprocess.run([SALVO, *FLAGS, "--gun", str(gun), "--script", script(name, text)], env=ENV,
                         capture_output=True, text=True, timeout=120)
    assert out.returncode == 0, out.stdout + out.stderr
    return out.stdout


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(DATA)
    failures = []

    def expect(what, seen, wanted):
        if seen != wanted:
            failures.append(f"{what}: saw {seen}, expected {wanted}")

    # MG4 at 600 rounds a minute: 31 frames fire 6 rounds, 61 frames 11.
    run(0, READY + BURST.format(n=31) + BURST.format(n=61), "mg4.script")
    expect("MG4 rounds, bursts, longest, rpm", stats("MG4"), (17, 2, 11, 600))

    # MG2: one finished burst, then the trigger held until the process is killed.
    text = READY + BURST.format(n=61) + "press trigger\nframes 20000\n"
    proc = subprocess.Popen([SALVO, *FLAGS, "--gun", "2", "--script", script("mg2.script", text)], env=ENV,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and stats("MG2")[1] != 1:
            time.sleep(0.05)
        # Well into the held burst, which must not count.
        time.sleep(1.0)
        assert proc.poll() is None, "the program ended before it was killed"
        proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=10)
    finally:
        if proc.poll() is None:
            proc.kill()
    rounds, bursts, longest, rpm = stats("MG2")
    expect("MG2 bursts after the kill", bursts, 1)
    expect("MG2 rounds after the kill", rounds, longest)
    expect("MG2 measured rate", abs((rpm or 0) - 550) <= 15, True)
    expect("MG4 kept after the kill", stats("MG4"), (17, 2, 11, 600))

    # The next run shows what was kept.
    out = run(2, "frames 30\nprint txt_record_rounds:text\n", "show.script")
    expect("MG2 readout", out.strip(), f"txt_record_rounds:text = {rounds} rounds \u00b7 1 burst")

    # The chooser's card of the gun last opened shows its rounds fired.
    out = subprocess.run([SALVO, *FLAGS, "--script", script("chooser.script", CHOOSER)], env=ENV,
                         capture_output=True, text=True, timeout=120)
    expect("chooser card", out.stdout.strip(), f"txt_card_rounds:text = ROUNDS FIRED: {rounds}")

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
