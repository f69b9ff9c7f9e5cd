"""What the benchmark prints: the machine, the table and the goals."""

import datetime
import os
import statistics

TOOLS = ["ours", "sox", "ffmpeg"]


def log(*parts):
    print(*parts, flush=True)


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


def print_table(results):
    log(f"{'case':<10}{'tool':<8}{'median s':>10}{'min s':>9}{'ours/tool':>11}{'rounds':>12}"
        f"{'peak MiB':>10}{'others':>8}")
    for r in results:
        median = {t: statistics.median(v) for t, v in r.times.items()}
        for tool in r.case.tools:
            ratio = spread = note = ""
            if tool == "ours":
                note = (f"  ({r.ours_processes} processes; sum of their own peaks "
                        f"{r.ours_bound / 1024:.1f})")
            else:
                ratio = f"{median['ours'] / median[tool]:.2f}"
                each = [o / t for o, t in zip(r.times["ours"], r.times[tool])]
                spread = f"{min(each):.2f}-{max(each):.2f}"
            log(f"{r.case.name:<10}{tool:<8}{median[tool]:>10.2f}{min(r.times[tool]):>9.2f}"
                f"{ratio:>11}{spread:>12}{r.peaks[tool] / 1024:>10.1f}"
                f"{statistics.median(r.others[tool]):>8.1f}{note}")
    log("ours/tool: ratio of the medians; rounds: the lowest and highest ratio within one round\n"
        "peak MiB: ours = the driver and all its workers resident together at one moment "
        "(sampled every 10 ms);\n          sox, ffmpeg = the largest peak of one process "
        "(/usr/bin/time, in an untimed pass)\n"
        "others: cores kept busy by the rest of the machine during the runs (median); "
        "the same figure is in brackets after each round's times")


def print_goals(results):
    by_name = {r.case.name: r for r in results}

    def ratio(name, tool):
        times = by_name[name].times
        return statistics.median(times["ours"]) / statistics.median(times[tool])

    if "resample" in by_name:
        log(goal_line(1, "batch resampling <= 0.6 of sox and of ffmpeg", [
            (f"ours/sox {ratio('resample', 'sox'):.2f}", ratio("resample", "sox") <= 0.6),
            (f"ours/ffmpeg {ratio('resample', 'ffmpeg'):.2f}", ratio("resample", "ffmpeg") <= 0.6)]))
    if "widen" in by_name:
        log(goal_line(2, "widening <= 0.7 of sox", [
            (f"ours/sox {ratio('widen', 'sox'):.2f}", ratio("widen", "sox") <= 0.7)]))
    if "long" in by_name:
        peak = by_name["long"].peaks["ours"] / 1024
        log(goal_line(3, "long file <= 1.0 of sox, peak memory <= 64 MiB", [
            (f"ours/sox {ratio('long', 'sox'):.2f}", ratio("long", "sox") <= 1.0),
            (f"peak {peak:.1f} MiB", peak <= 64)]))
    if "tiny" in by_name:
        log(goal_line(4, "120 tiny files <= 0.5 of sox", [
            (f"ours/sox {ratio('tiny', 'sox'):.2f}", ratio("tiny", "sox") <= 0.5)]))
    if "telephony" in by_name:
        log(goal_line(5, "telephony, stereo 48 kHz 24-bit to mono 8 kHz 16-bit, <= 0.5 of sox", [
            (f"ours/sox {ratio('telephony', 'sox'):.2f}", ratio("telephony", "sox") <= 0.5)]))
    if "m4a" in by_name:
        log(goal_line(6, "M4A/AAC batch <= 0.5 of ffmpeg", [
            (f"ours/ffmpeg {ratio('m4a', 'ffmpeg'):.2f}", ratio("m4a", "ffmpeg") <= 0.5)]))


def print_checks(results):
    for r in results:
        for problem in r.problems:
            log(f"CHECK FAILED {r.case.name}: {problem}")
        if not r.problems:
            log(f"check {r.case.name}: every output has the canonical 44-byte header and is "
                f"byte-identical between the parallel and the sequential run")


def print_results(results):
    log("")
    print_table(results)
    log("")
    print_goals(results)
    log("")
    print_checks(results)
