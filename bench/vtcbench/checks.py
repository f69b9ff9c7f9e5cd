"""Checks of what our converter wrote: the canonical header, and the same bytes whether the
files were converted in parallel or one after another."""

import os
import shutil
import struct

from vtcbench.tools import out_name, run_ours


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
