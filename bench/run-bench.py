#!/usr/bin/env python3
"""Times Vesk Tarnel Converter against the sox and ffmpeg command lines.

Generates a corpus with sox (outside the repository, /tmp/vtc-bench by default), then for
each case runs, alternating, several rounds of: our headless driver on the whole batch,
`sox` file by file and `ffmpeg` file by file, as a user's shell loop would (the M4A case
against ffmpeg only: sox cannot read it). Prints the
median wall times, the ratios, the peak resident memory, and which performance goals are
met. Also checks that every file we wrote begins with the canonical 44-byte header and is
byte-identical between a parallel and a sequential (--jobs 1) run.

    bench/run-bench.py [--rounds 5] [--corpus /tmp/vtc-bench] [--bin build-bench/bin]
"""

import argparse
import os
import shutil
import sys

sys.dont_write_bytecode = True   # keeps the source tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from vtcbench.checks import check_outputs                              # noqa: E402
from vtcbench.corpus import CASES, make_corpus                         # noqa: E402
from vtcbench.measure import OtherLoad, peak_of_each, run_each, wait_for_quiet  # noqa: E402
from vtcbench.report import log, machine, print_results              # noqa: E402
from vtcbench.tools import ffmpeg_commands, fresh_folder, run_ours, sox_commands  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class CaseResult:
    """The timings, memory and checks of one case."""

    def __init__(self, case):
        self.case = case
        self.times = {tool: [] for tool in case.tools}
        self.others = {tool: [] for tool in case.tools}
        self.peaks = {tool: 0 for tool in case.tools}
        self.ours_processes = 1
        self.ours_bound = 0
        self.problems = []


def measure_case(case, files, args, bin_dir):
    result = CaseResult(case)
    work = os.path.join(args.corpus, case.name, "out")
    tools = case.tools
    folders = {tool: os.path.join(work, tool) for tool in tools}
    log(f"{case.name}: {case.title}, {args.rounds} rounds")
    for r in range(args.rounds):
        # Rotate the order from round to round so that no tool always runs first.
        for tool in tools[r % len(tools):] + tools[:r % len(tools)]:
            if tool != "ours":
                make = sox_commands if tool == "sox" else ffmpeg_commands
                commands = make(case, files, fresh_folder(folders[tool]))
            wait_for_quiet(args.wait_quiet)
            load = OtherLoad()
            if tool == "ours":
                seconds, peak, processes, bound = run_ours(
                    bin_dir, case, files, folders["ours"], os.path.join(work, "ours.log"), args.jobs)
                if peak > result.peaks["ours"]:
                    result.peaks["ours"], result.ours_processes = peak, processes
                result.ours_bound = max(result.ours_bound, bound)
            else:
                seconds = run_each(commands)
            result.others[tool].append(load.cores())
            result.times[tool].append(seconds)
            # Deleted at once, its data is never written out to the disk, for any tool:
            # the next run does not compete with the writing out of this one's files.
            shutil.rmtree(folders[tool], ignore_errors=True)
        log(f"  round {r + 1}: " + "  ".join(
            f"{t} {result.times[t][-1]:.2f} s ({result.others[t][-1]:.1f})" for t in tools))
    result.problems = check_outputs(bin_dir, case, files, work)
    for tool, make in (("sox", sox_commands), ("ffmpeg", ffmpeg_commands)):
        if tool not in tools:
            continue
        result.peaks[tool] = peak_of_each(make(case, files, fresh_folder(folders[tool])), work)
        shutil.rmtree(folders[tool], ignore_errors=True)
    return result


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
                        help="files our converter converts at once (default: as the window)")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    for tool in ["sox", "ffmpeg", "/usr/bin/time", os.path.join(bin_dir, "vtc-bench-convert"),
                 os.path.join(bin_dir, "vesk-tarnel-worker")]:
        if not shutil.which(tool):
            sys.exit(f"missing: {tool}")
    if os.path.commonpath([os.path.abspath(args.corpus), REPO]) == REPO:
        sys.exit("the corpus belongs outside the repository")

    log(f"machine: {machine()}")
    results = [measure_case(case, make_corpus(args.corpus, case), args, bin_dir)
               for case in CASES if case.name in args.cases.split(",")]
    print_results(results)
    return 1 if any(r.problems for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
