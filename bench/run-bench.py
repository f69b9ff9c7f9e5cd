#!/usr/bin/env python3
"""Times Vesk Tarnel Converter against the sox and ffmpeg command lines.

Generates a corpus with sox (outside the repository, /tmp/vtc-bench by default), then for
each case runs, alternating, several rounds of: our headless driver on the whole batch,
`sox` file by file and `ffmpeg` file by file, as a user's shell loop would. Prints the
median wall times, the ratios, the peak resident memory, and which performance goals are
met. Also checks that every file we wrote begins with the canonical 44-byte header and is
byte-identical between a parallel and a sequential (--jobs 1) run.

    bench/run-bench.py [--rounds 5] [--corpus /tmp/vtc-bench] [--bin build-bench/bin]
"""

import argparse
import datetime
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1024 * 1024


class Case:
    def __init__(self, name, title, count, seconds, rate, channels, bits, out_rate,
                 out_channels, out_bits):
        self.name, self.title, self.count, self.seconds = name, title, count, seconds
        self.rate, self.channels, self.bits = rate, channels, bits
        self.out_rate, self.out_channels, self.out_bits = out_rate, out_channels, out_bits

    def stamp(self):
        return f"{self.count} {self.seconds} {self.rate} {self.channels} {self.bits} v1"


CASES = [
    Case("resample", "6 x 40 s 96k/24/2 -> 44.1k/16/2", 6, 40, 96000, 2, 24, 44100, 2, 16),
    Case("widen", "4 x 200 s 44.1k/16/2 -> 24 bit", 4, 200, 44100, 2, 16, 44100, 2, 24),
    Case("long", "1 x 25 min 48k/24/2 -> 16 bit", 1, 1500, 48000, 2, 24, 48000, 2, 16),
    Case("tiny", "120 x 50 ms 48k/24/2 -> 44.1k/16/1", 120, 0.05, 48000, 2, 24, 44100, 1, 16),
]

# Content that a resampler and a dither really work on: noise, or a pair of tones with
# a little noise, varied from file to file.
SOUNDS = [
    ["synth", "{d}", "pinknoise", "vol", "0.5"],
    ["synth", "{d}", "sine", "440", "sine", "1234", "synth", "{d}", "whitenoise", "mix", "vol", "0.4"],
    ["synth", "{d}", "whitenoise", "vol", "0.3"],
    ["synth", "{d}", "sine", "100-9000", "sine", "7000-200", "vol", "0.6"],
]


def log(*parts):
    print(*parts, flush=True)


# ---- corpus ---------------------------------------------------------------------------

def inputs_of(corpus, case):
    folder = os.path.join(corpus, case.name, "in")
    return [os.path.join(folder, f"{case.name}-{i:03d}.wav") for i in range(case.count)]


def make_corpus(corpus, case):
    folder = os.path.join(corpus, case.name, "in")
    stamp_path = os.path.join(folder, ".stamp")
    files = inputs_of(corpus, case)
    if os.path.exists(stamp_path) and open(stamp_path).read() == case.stamp() \
            and all(os.path.exists(f) for f in files):
        return files
    log(f"generating {case.name}: {case.count} file(s) of {case.seconds} s ...")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for i, path in enumerate(files):
        effect = [part.format(d=case.seconds) for part in SOUNDS[i % len(SOUNDS)]]
        # -R: repeatable noise, so that the corpus is the same from run to run.
        subprocess.run(["sox", "-R", "-n", "-r", str(case.rate), "-c", str(case.channels),
                        "-b", str(case.bits), "-e", "signed-integer", path] + effect, check=True)
    with open(stamp_path, "w") as f:
        f.write(case.stamp())
    return files


# ---- measuring ------------------------------------------------------------------------

PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024


def resident_kib(pid):
    """VmRSS of a process in KiB (from statm, the cheapest to read), 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/statm") as f:
            return int(f.read().split()[1]) * PAGE_KIB
    except (OSError, IndexError, ValueError):
        return 0


def high_water_kib(pid):
    """VmHWM of a process in KiB: the most it has been resident, 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def stat_of(pid):
    """(parent pid, command name) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None
    close = text.rfind(")")
    comm = text[text.find("(") + 1:close]
    return int(text[close + 2:].split()[1]), comm


class TreeSampler(threading.Thread):
    """Samples, every 10 ms while a tool runs, the resident memory of all the processes
    this script started and their descendants, together.

    It runs beside every timed run of every tool, so that each bears the same cost of being
    watched (a fraction of a millisecond of CPU per sample). Each sample reads the resident
    size of the processes known to be in the tree; every fifth also looks for new
    descendants and reads each one's own peak. A child that has not yet run exec shares
    its parent's memory (vfork): it is counted only once its command name differs from its
    parent's. The peak it finds is what the driver and its workers held at one moment.
    """

    def __init__(self):
        super().__init__(daemon=True)
        self.root = os.getpid()
        self.parent = {}          # pid of the tree: its parent
        self.comm = {self.root: stat_of(self.root)[1]}
        self.running = set()      # pids of the tree that have their own memory
        self.unrelated = set()
        self.peak_kib = 0
        self.peak_processes = 0
        self.high_water = {}      # pid: its own peak, as last seen
        self.done = threading.Event()

    def discover(self):
        known = self.comm.keys()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            pid = int(entry)
            if pid in known or pid in self.unrelated:
                continue
            st = stat_of(pid)
            if st is None:
                continue
            if st[0] in known:
                self.parent[pid], self.comm[pid] = st
            else:
                self.unrelated.add(pid)
        for pid, parent in self.parent.items():
            if pid not in self.running:
                st = stat_of(pid)
                if st is not None and st[1] != self.comm.get(parent):
                    self.comm[pid] = st[1]
                    self.running.add(pid)

    def sample(self, look_around):
        if look_around:
            self.discover()
        total, counted = 0, 0
        for pid in self.running:
            kib = resident_kib(pid)
            if kib:
                total += kib
                counted += 1
                if look_around:
                    self.high_water[pid] = max(self.high_water.get(pid, 0), high_water_kib(pid))
        if total > self.peak_kib:
            self.peak_kib, self.peak_processes = total, counted

    def run(self):
        calls = 0
        while not self.done.wait(0.01):
            self.sample(calls % 5 == 0)
            calls += 1

    def stop(self):
        self.done.set()
        self.join()


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class OtherLoad:
    """How many cores the rest of the machine kept busy over a span of time: the machine's
    busy time (/proc/stat) minus the CPU time of this script and of its children. On a
    shared machine a second tool process gets a second core only when nobody else wants it,
    so every timing is printed with this figure beside it."""

    def __init__(self):
        self.start = self.snapshot()

    @staticmethod
    def snapshot():
        with open("/proc/stat") as f:
            ticks = [int(x) for x in f.readline().split()[1:9]]
        busy = (sum(ticks) - ticks[3] - ticks[4]) / CLOCK_TICKS   # all but idle and iowait
        own = resource.getrusage(resource.RUSAGE_SELF)
        children = resource.getrusage(resource.RUSAGE_CHILDREN)
        mine = own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime
        return busy, mine, time.perf_counter()

    def cores(self):
        busy0, mine0, t0 = self.start
        busy1, mine1, t1 = self.snapshot()
        return max(0.0, ((busy1 - busy0) - (mine1 - mine0)) / max(t1 - t0, 1e-6))


def wait_for_quiet(limit_seconds, threshold=0.3):
    """Waits, up to limit_seconds, until the rest of the machine keeps less than threshold
    cores busy over half a second. Returns the load it last saw."""
    deadline = time.perf_counter() + limit_seconds
    while True:
        load = OtherLoad()
        time.sleep(0.5)
        cores = load.cores()
        if cores < threshold or time.perf_counter() >= deadline:
            return cores


def run_watched(commands, stdout=None):
    """Runs commands one after another, as a shell loop would, with a TreeSampler beside.

    Returns (seconds, peak KiB of the tree, processes at the peak, sum of each process's
    own peak in KiB, exit status of the last command). The sum of the processes' own peaks
    bounds the true peak from above, should the sampling have missed a moment."""
    sampler = TreeSampler()
    sampler.start()
    start = time.perf_counter()
    status = 0
    for command in commands:
        status = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.STDOUT if stdout else None).returncode
        if status != 0:
            break
    seconds = time.perf_counter() - start
    sampler.stop()
    return (seconds, sampler.peak_kib, sampler.peak_processes,
            sum(sampler.high_water.values()), status)


def run_each(commands):
    """Runs a tool's commands file by file. Returns the seconds."""
    seconds, _, _, _, status = run_watched(commands)
    if status != 0:
        sys.exit(f"failed (exit status {status}): {' '.join(commands[0][:1])}")
    return seconds


def peak_of_each(commands, scratch):
    """The largest peak resident memory (KiB) of the commands, each run once, untimed.

    A child's own rusage would also count the memory of this Python process it was forked
    from, so /usr/bin/time (a small process) reports each command's peak instead."""
    peak = 0
    report = os.path.join(scratch, "time.txt")
    for command in commands:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                       stdin=subprocess.DEVNULL, check=True)
        peak = max(peak, int(open(report).read().split()[-1]))
    os.remove(report)
    return peak


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def out_name(folder, path):
    return os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + ".wav")


PCM_CODEC = {8: "pcm_u8", 16: "pcm_s16le", 24: "pcm_s24le", 32: "pcm_s32le"}


def sox_commands(case, files, folder):
    return [["sox", f, "-r", str(case.out_rate), "-c", str(case.out_channels),
             "-b", str(case.out_bits), out_name(folder, f)] for f in files]


def ffmpeg_commands(case, files, folder):
    return [["ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", f,
             "-af", "aresample=resampler=soxr", "-ar", str(case.out_rate),
             "-ac", str(case.out_channels), "-c:a", PCM_CODEC[case.out_bits],
             out_name(folder, f)] for f in files]


def ours_command(bin_dir, case, files, folder, jobs=None):
    command = [os.path.join(bin_dir, "vtc-bench-convert")]
    if jobs:
        command += ["--jobs", str(jobs)]
    return command + [str(case.out_rate), str(case.out_channels), str(case.out_bits), folder] + files


def run_ours(bin_dir, case, files, folder, log_path, jobs=None):
    fresh_folder(folder)
    with open(log_path, "wb") as log_file:
        seconds, peak, processes, bound, status = run_watched(
            [ours_command(bin_dir, case, files, folder, jobs)], log_file)
    if status != 0:
        sys.stdout.write(open(log_path, errors="replace").read())
        sys.exit(f"our converter failed on {case.name} (exit status {status})")
    return seconds, peak, processes, bound


# ---- checks of our output -------------------------------------------------------------

def canonical_header_problem(path, case):
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        head = f.read(44)
    if len(head) < 44:
        return "shorter than 44 bytes"
    (riff, riff_size, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits,
     data, data_size) = struct.unpack("<4sI4s4sIHHIIHH4sI", head)
    block = case.out_channels * case.out_bits // 8
    expected = (b"RIFF", size - 8, b"WAVE", b"fmt ", 16, 1, case.out_channels, case.out_rate,
                case.out_rate * block, block, case.out_bits, b"data", size - 44 - (size - 44) % 2)
    got = (riff, riff_size, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits,
           data, data_size)
    if got != expected:
        return f"header {got} where {expected} was expected"
    if data_size % block:
        return f"data size {data_size} is not a whole number of frames"
    return None


def same_bytes(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 20), fb.read(1 << 20)
            if x != y:
                return False
            if not x:
                return True


def check_outputs(bin_dir, case, files, work):
    """Converts the case once in parallel and once file by file (--jobs 1), checks every
    header and compares the two runs' files byte for byte."""
    problems = []
    parallel = os.path.join(work, "ours-parallel")
    sequential = os.path.join(work, "ours-sequential")
    run_ours(bin_dir, case, files, parallel, os.path.join(work, "ours-parallel.log"))
    run_ours(bin_dir, case, files, sequential, os.path.join(work, "ours-sequential.log"), jobs=1)
    for f in files:
        problem = canonical_header_problem(out_name(parallel, f), case)
        if problem:
            problems.append(f"{os.path.basename(f)}: {problem}")
    differing = [os.path.basename(f) for f in files
                 if not same_bytes(out_name(parallel, f), out_name(sequential, f))]
    if differing:
        problems.append(f"{len(differing)} file(s) differ between the parallel and the "
                        f"sequential run: {', '.join(differing[:5])}")
    shutil.rmtree(parallel, ignore_errors=True)
    shutil.rmtree(sequential, ignore_errors=True)
    return problems


# ---- report ---------------------------------------------------------------------------

def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    load = open("/proc/loadavg").read().split()[:3]
    return (f"{os.cpu_count()} cores (nproc {len(os.sched_getaffinity(0))}), {model}; "
            f"load average at start {' '.join(load)}; "
            f"{datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}")


def goal_line(number, text, checks):
    met = all(ok for _, ok in checks)
    detail = ", ".join(label for label, _ in checks)
    return f"goal {number}: {'MET    ' if met else 'MISSED '} {text}: {detail}"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5, help="rounds per case (default 5)")
    parser.add_argument("--corpus", default="/tmp/vtc-bench", help="corpus and output folder")
    parser.add_argument("--bin", default=os.path.join(REPO, "build-bench", "bin"),
                        help="folder of vtc-bench-convert and vesk-tarnel-worker")
    parser.add_argument("--cases", default=",".join(c.name for c in CASES),
                        help="comma-separated cases to run (default: all)")
    parser.add_argument("--wait-quiet", type=float, default=10, metavar="SECONDS",
                        help="before each run, wait up to this long for the rest of the machine "
                             "to leave the cores free (default 10)")
    parser.add_argument("--jobs", type=int, default=None,
                        help="files our converter converts at once (default: its own choice)")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    for tool in ["sox", "ffmpeg", os.path.join(bin_dir, "vtc-bench-convert"),
                 os.path.join(bin_dir, "vesk-tarnel-worker")]:
        if not shutil.which(tool):
            sys.exit(f"missing: {tool}")
    if os.path.commonpath([os.path.abspath(args.corpus), REPO]) == REPO:
        sys.exit("the corpus belongs outside the repository")
    selected = [c for c in CASES if c.name in args.cases.split(",")]

    log(f"machine: {machine()}")
    results = {}
    for case in selected:
        files = make_corpus(args.corpus, case)
        work = os.path.join(args.corpus, case.name, "out")
        folders = {tool: os.path.join(work, tool) for tool in ("ours", "sox", "ffmpeg")}
        times = {tool: [] for tool in folders}
        others = {tool: [] for tool in folders}
        peaks = {tool: 0 for tool in folders}
        ours_processes, ours_bound = 1, 0
        log(f"{case.name}: {case.title}, {args.rounds} rounds")
        for r in range(args.rounds):
            # Rotate the order from round to round so that no tool always runs first.
            order = ["ours", "sox", "ffmpeg"][r % 3:] + ["ours", "sox", "ffmpeg"][:r % 3]
            for tool in order:
                if tool != "ours":
                    make = sox_commands if tool == "sox" else ffmpeg_commands
                    commands = make(case, files, fresh_folder(folders[tool]))
                wait_for_quiet(args.wait_quiet)
                load = OtherLoad()
                if tool == "ours":
                    seconds, peak, processes, bound = run_ours(
                        bin_dir, case, files, folders["ours"], os.path.join(work, "ours.log"),
                        args.jobs)
                    if peak > peaks["ours"]:
                        peaks["ours"], ours_processes = peak, processes
                    ours_bound = max(ours_bound, bound)
                else:
                    seconds = run_each(commands)
                others[tool].append(load.cores())
                times[tool].append(seconds)
                # Deleted at once, its data is never written out to the disk, for any tool:
                # the next run does not compete with the writing out of this one's files.
                shutil.rmtree(folders[tool], ignore_errors=True)
            log(f"  round {r + 1}: " + "  ".join(
                f"{t} {times[t][-1]:.2f} s ({others[t][-1]:.1f})" for t in folders))
        problems = check_outputs(bin_dir, case, files, work)
        for tool, make in (("sox", sox_commands), ("ffmpeg", ffmpeg_commands)):
            peaks[tool] = peak_of_each(make(case, files, fresh_folder(folders[tool])), work)
            shutil.rmtree(folders[tool], ignore_errors=True)
        results[case.name] = (case, {t: statistics.median(v) for t, v in times.items()},
                              {t: min(v) for t, v in times.items()}, peaks,
                              (ours_processes, ours_bound),
                              {t: statistics.median(v) for t, v in others.items()}, problems)

    log("")
    log(f"{'case':<10}{'tool':<8}{'median s':>10}{'min s':>9}{'ours/tool':>11}{'peak MiB':>10}"
        f"{'others':>8}")
    for name, (case, median, fastest, peaks, (processes, bound), other, _) in results.items():
        for tool in ("ours", "sox", "ffmpeg"):
            ratio = "" if tool == "ours" else f"{median['ours'] / median[tool]:.2f}"
            note = (f"  ({processes} processes; sum of their own peaks "
                    f"{bound / 1024:.1f})") if tool == "ours" else ""
            log(f"{name:<10}{tool:<8}{median[tool]:>10.2f}{fastest[tool]:>9.2f}{ratio:>11}"
                f"{peaks[tool] / 1024:>10.1f}{other[tool]:>8.1f}{note}")
    log("peak MiB: ours = the driver and all its workers resident together at one moment "
        "(sampled every 10 ms);\n          sox, ffmpeg = the largest peak of one process "
        "(/usr/bin/time, in an untimed pass)\n"
        "others: cores kept busy by the rest of the machine during the runs (median); "
        "the same figure is in brackets after each round's times")
    log("")
    ratio = {n: {t: m["ours"] / m[t] for t in ("sox", "ffmpeg")} for n, (_, m, *_) in results.items()}
    goals = []
    if "resample" in ratio:
        goals.append(goal_line(1, "batch resampling <= 0.6 of sox and of ffmpeg", [
            (f"ours/sox {ratio['resample']['sox']:.2f}", ratio["resample"]["sox"] <= 0.6),
            (f"ours/ffmpeg {ratio['resample']['ffmpeg']:.2f}", ratio["resample"]["ffmpeg"] <= 0.6)]))
    if "widen" in ratio:
        goals.append(goal_line(2, "widening <= 0.7 of sox", [
            (f"ours/sox {ratio['widen']['sox']:.2f}", ratio["widen"]["sox"] <= 0.7)]))
    if "long" in ratio:
        peak = results["long"][3]["ours"] / 1024
        goals.append(goal_line(3, "long file <= 1.0 of sox, peak memory <= 64 MiB", [
            (f"ours/sox {ratio['long']['sox']:.2f}", ratio["long"]["sox"] <= 1.0),
            (f"peak {peak:.1f} MiB", peak <= 64)]))
    if "tiny" in ratio:
        goals.append(goal_line(4, "120 tiny files <= 0.5 of sox", [
            (f"ours/sox {ratio['tiny']['sox']:.2f}", ratio["tiny"]["sox"] <= 0.5)]))
    for line in goals:
        log(line)
    log("")
    failed_checks = False
    for name, (*_, problems) in results.items():
        if problems:
            failed_checks = True
            for p in problems:
                log(f"CHECK FAILED {name}: {p}")
        else:
            log(f"check {name}: every output has the canonical 44-byte header and is "
                f"byte-identical between the parallel and the sequential run")
    return 1 if failed_checks else 0


if __name__ == "__main__":
    sys.exit(main())
