"""Wall time, the memory of a process tree, and the load the rest of the machine puts on it."""

import os
import resource
import subprocess
import sys
import threading
import time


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
