#!/usr/bin/env python3
"""Runs the engine's peer workloads (engine_bench, BM_Peer*) interleaved with
the peer programs of shared/perf-anchors (LOVE 11.4, Lua 5.4, LuaJIT), round
by round, so that machine noise spreads over both sides, and prints per
workload the median over the rounds of each side and of the per-round ratio
engine / peer. A peer that is not installed is skipped (its rows say so).

usage: bench/peers/compare.py [--rounds N] [--bench build-rel/bench/engine_bench]
                              [--anchors ../shared/perf-anchors] [--only WORD]
Build the benchmarks first in Release:
  cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DENGINE_TESTS=OFF
  cmake --build build-rel -j6
Headless: SDL_VIDEODRIVER=offscreen, SDL_AUDIODRIVER=dummy (set here).
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def run(cmd, env=None, timeout=900):
    full_env = dict(os.environ)
    full_env.update({"SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy"})
    if env:
        full_env.update(env)
    done = subprocess.run(cmd, env=full_env, capture_output=True, text=True, timeout=timeout)
    return done.stdout + "\n" + done.stderr


def engine(bench, name, field):
    """One engine benchmark in its own process; field 'time' is Google
    Benchmark's real (wall) time in ms, 'cpu' its CPU time in ms, 'both'
    the pair (wall, CPU), any other a counter. The results go to a file: the engine prints on the standard
    output while it runs."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        # Benchmark names hold only letters, digits, "_", "/" and ":": no regex escapes needed.
        run([bench, "--benchmark_filter=^" + name + "$", "--benchmark_out=" + out.name,
             "--benchmark_out_format=json"])
        try:
            with open(out.name) as f:
                data = json.load(f)
        except (OSError, ValueError):
            return None
    for b in data.get("benchmarks", []):
        if b.get("name") != name or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        if field == "both":
            return (b["real_time"] * scale, b["cpu_time"] * scale)
        if field in ("time", "cpu"):
            return b["real_time" if field == "time" else "cpu_time"] * scale
        return b.get(field)
    return None


def result_field(out, key, field, match=None):
    for line in out.splitlines():
        if not line.startswith("RESULT "):
            continue
        kv = dict(re.findall(r"(\S+)=(\S+)", line))
        if match and any(kv.get(k) != v for k, v in match.items()):
            continue
        if key in line and field in kv:
            return float(kv[field])
    return None


def love_sprites(anchors, n, clip):
    env = {"NOFILL": "1"} if clip else {}
    out = run(["love", os.path.join(anchors, "love-sprites"), "draw", str(n)], env)
    return result_field(out, "test=sprites", "ms_median")


def love_bullets(anchors, n):
    out = run(["love", os.path.join(anchors, "love-bullets"), "obj", str(n)])
    return result_field(out, "test=bullets", "ms_mean")


def cli_bullets(anchors, interp, n):
    out = run([interp, os.path.join(anchors, "love-bullets", "cli.lua"), "obj", str(n)])
    return result_field(out, "test=bullets", "ms_mean")


MICRO_CACHE = {}


def micro(anchors, interp, bench, round_no):
    key = (interp, round_no)
    if key not in MICRO_CACHE:
        MICRO_CACHE[key] = run([interp, os.path.join(anchors, "lua-micro", "micro.lua")])
    return result_field(MICRO_CACHE[key], "test=micro", "ms", {"bench": bench})


def workloads(bench, anchors):
    s = "BM_PeerSprites/{}/{}/iterations:1/manual_time"
    rows = [
        # name, engine measure, [(peer label, peer measure)]
        ("empty frame (ms/frame, median)", lambda r: engine(bench, s.format(0, 0), "time"),
         [("LOVE", lambda r: love_sprites(anchors, 0, False))]),
        ("1,000 sprites full fill", lambda r: engine(bench, s.format(1000, 0), "time"),
         [("LOVE", lambda r: love_sprites(anchors, 1000, False))]),
        ("1,000 sprites 1x1 clip", lambda r: engine(bench, s.format(1000, 1), "time"),
         [("LOVE", lambda r: love_sprites(anchors, 1000, True))]),
        ("20,000 sprites full fill", lambda r: engine(bench, s.format(20000, 0), "time"),
         [("LOVE", lambda r: love_sprites(anchors, 20000, False))]),
        ("20,000 sprites 1x1 clip", lambda r: engine(bench, s.format(20000, 1), "time"),
         [("LOVE", lambda r: love_sprites(anchors, 20000, True))]),
    ]
    # LOVE times the bullets' updates by the wall clock; the command-line
    # ports and the micro-benchmarks by os.clock (CPU time): the engine's
    # figure is the same kind, taken in the same run (wall, CPU).
    for n in (2000, 10000):
        name = "BM_PeerBullets/{}/iterations:3000".format(n)
        rows.append(("{:,} bullets, whole step (ms/step, mean)".format(n),
                     lambda r, name=name: engine(bench, name, "both"),
                     [("LOVE obj", lambda r, n=n: love_bullets(anchors, n)),
                      ("LuaJIT obj (CPU)", lambda r, n=n: cli_bullets(anchors, "luajit", n)),
                      ("Lua 5.4 obj (CPU)", lambda r, n=n: cli_bullets(anchors, "lua5.4", n))]))
    for label, name, peer in (
            ("10M real additions x = x + c (ms, CPU)", "BM_PeerFloatAdd", "floatadd"),
            ("fib(30) (ms, CPU)", "BM_PeerFib30", "fib30"),
            ("100k appends (ms, CPU; peer: strbuild)", "BM_PeerAppends", "strbuild"),
            ("1M array fill and sum (ms, CPU)", "BM_PeerArrayFillSum", "array"),
            ("100k string keys, ds_map (ms, CPU)", "BM_PeerStringKeys", "strkeys")):
        rows.append((label, lambda r, name=name: engine(bench, name, "cpu"),
                     [("Lua 5.4 (CPU)", lambda r, peer=peer: micro(anchors, "lua5.4", peer, r)),
                      ("LuaJIT (CPU)", lambda r, peer=peer: micro(anchors, "luajit", peer, r))]))
    return rows


def peer_installed(label):
    program = {"LOVE": "love", "Lua 5.4": "lua5.4", "LuaJIT": "luajit"}
    for key, exe in program.items():
        if label.startswith(key):
            return shutil.which(exe) is not None
    return True


def fmt(x):
    if x is None:
        return "-"
    return "{:.3g}".format(x) if x < 100 else "{:.0f}".format(x)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--bench", default=os.path.join(ROOT, "build-rel", "bench", "engine_bench"))
    parser.add_argument("--anchors", default=os.path.normpath(os.path.join(ROOT, "..", "shared", "perf-anchors")))
    parser.add_argument("--only", default="", help="run only the workloads whose name contains this text")
    args = parser.parse_args()
    if not os.path.exists(args.bench):
        sys.exit("no benchmark binary at " + args.bench)
    rows = [w for w in workloads(args.bench, args.anchors) if args.only in w[0]]
    results = {w[0]: {"engine": [], "peers": {p[0]: [] for p in w[2]}, "ratios": {p[0]: [] for p in w[2]}}
               for w in rows}
    for r in range(1, args.rounds + 1):
        load = open("/proc/loadavg").read().split()[:3]
        print("# round {} (load {})".format(r, " ".join(load)), flush=True)
        for name, measure, peers in rows:
            measured = measure(r)
            # A (wall, CPU) pair serves the wall-clock peers and the "(CPU)" ones.
            wall, cpu = measured if isinstance(measured, tuple) else (measured, measured)
            results[name]["engine"].append(wall)
            line = ["  {}: engine {}".format(name, fmt(wall) if wall == cpu else
                                               "{} (CPU {})".format(fmt(wall), fmt(cpu)))]
            for label, peer_measure in peers:
                e = cpu if "(CPU)" in label else wall
                p = peer_measure(r) if peer_installed(label) else None
                results[name]["peers"][label].append(p)
                ratio = e / p if (e is not None and p) else None
                results[name]["ratios"][label].append(ratio)
                line.append("{} {} ratio {}".format(label, fmt(p), fmt(ratio)))
            print(", ".join(line), flush=True)

    def median(values):
        values = [v for v in values if v is not None]
        return (statistics.median(values), len(values)) if values else (None, 0)

    print("\n| workload | engine (median) | peer | peer (median) | ratio engine / peer (median of rounds) | rounds |")
    print("|---|---|---|---|---|---|")
    for name, _, peers in rows:
        e, _ = median(results[name]["engine"])
        for label, _ in peers:
            p, _ = median(results[name]["peers"][label])
            ratio, n = median(results[name]["ratios"][label])
            print("| {} | {} | {} | {} | {} | {} |".format(name, fmt(e), label,
                                                     fmt(p) if peer_installed(label) else "not installed",
                                                     "{:.2f}x".format(ratio) if ratio is not None else "-", n))


if __name__ == "__main__":
    main()
