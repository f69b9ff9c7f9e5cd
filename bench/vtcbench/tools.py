"""The three tools on a case: our headless driver on the batch, sox and ffmpeg file by file."""

import os
import shutil
import sys

from vtcbench.measure import run_watched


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
