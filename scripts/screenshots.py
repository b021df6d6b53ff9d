#!/usr/bin/python3
"""Takes the pictures of the main window: the real dialog's start-up and window set-up
on a simulated card, for each skin and vendor and for fans being changed, written as
PNG files with the window's shape as transparency and a soft shadow.

    scripts/screenshots.py --exe main_window_shots.exe --out docs/screenshots

Needs VANTREL_WINEPREFIX (with the simulated card's libraries installed) and DISPLAY;
scripts/screenshots.sh prepares both.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness as h  # noqa: E402

# (file name, skin, vendor, scene); scene "fan1" / "fan2": that fan being changed.
SCENES = [
    ("yallow-amd", "yallow", "amd", "neutral"),
    ("yallow-nvidia", "yallow", "nvidia", "neutral"),
    ("red-amd", "red", "amd", "neutral"),
    ("red-nvidia", "red", "nvidia", "neutral"),
    ("dual-amd", "dual", "amd", "neutral"),
    ("dual-nvidia", "dual", "nvidia", "neutral"),
    ("yallow-amd-fan1", "yallow", "amd", "fan1"),
    ("red-nvidia-fan2", "red", "nvidia", "fan2"),
]


def take(exe, out_dir, name, skin, vendor, scene):
    work = tempfile.mkdtemp(prefix="vantrel-shot-")
    try:
        env = h.wine_env({
            "VANTREL_SIM_SCENARIO": h.unix_to_wine_path(os.path.join(work, "scenario.ini")),
            "VANTREL_SIM_STATE": h.unix_to_wine_path(os.path.join(work, "scenario.state")),
            "VANTREL_SIM_JOURNAL": h.unix_to_wine_path(os.path.join(work, "scenario.journal")),
        })
        pam = os.path.join(work, name + ".pam")
        result = subprocess.run(["wine", exe, skin, vendor, scene, h.unix_to_wine_path(pam)], env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=120)
        if result.returncode != 0 or not os.path.exists(pam):
            raise RuntimeError("%s: %s" % (name, result.stdout.decode(errors="replace")))
        png = os.path.join(out_dir, name + ".png")
        # The window on a transparent canvas with a soft drop shadow below it.
        subprocess.run(["convert", pam, "(", "+clone", "-background", "black", "-shadow", "55x9+0+7", ")",
                        "+swap", "-background", "none", "-layers", "merge", "+repage",
                        "-define", "png:exclude-chunks=date,time", "-strip", png],
                       check=True, timeout=60)
        print("screenshots: %s" % os.path.relpath(png, ROOT))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", help="scene names, comma-separated")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    wanted = set(args.only.split(",")) if args.only else None
    unknown = (wanted or set()) - {scene[0] for scene in SCENES}
    if unknown:
        parser.error("no scene %s" % ", ".join(sorted(unknown)))
    for scene in SCENES:
        if wanted is None or scene[0] in wanted:
            take(args.exe, args.out, *scene)
    return 0


if __name__ == "__main__":
    sys.exit(main())
