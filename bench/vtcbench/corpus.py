"""The benchmark's cases and the corpus the sox command line generates for them."""

import os
import shutil
import subprocess

from vtcbench.report import TOOLS, log


class Case:
    """container: "wav", or "m4a" for AAC at 192 kb/s made from the WAV files by ffmpeg;
    tools: the command lines it is timed against beside ours (sox reads no M4A)."""

    def __init__(self, name, title, count, seconds, rate, channels, bits, out_rate,
                 out_channels, out_bits, container="wav", tools=TOOLS):
        self.name, self.title, self.count, self.seconds = name, title, count, seconds
        self.rate, self.channels, self.bits = rate, channels, bits
        self.out_rate, self.out_channels, self.out_bits = out_rate, out_channels, out_bits
        self.container, self.tools = container, list(tools)

    def stamp(self):
        return f"{self.count} {self.seconds} {self.rate} {self.channels} {self.bits} {self.container} v1"


CASES = [
    Case("resample", "6 x 40 s 96k/24/2 -> 44.1k/16/2", 6, 40, 96000, 2, 24, 44100, 2, 16),
    Case("widen", "4 x 200 s 44.1k/16/2 -> 24 bit", 4, 200, 44100, 2, 16, 44100, 2, 24),
    Case("long", "1 x 25 min 48k/24/2 -> 16 bit", 1, 1500, 48000, 2, 24, 48000, 2, 16),
    Case("tiny", "120 x 50 ms 48k/24/2 -> 44.1k/16/1", 120, 0.05, 48000, 2, 24, 44100, 1, 16),
    # A telephony preset: two channels mixed to one, and a large drop in rate. Files of
    # two minutes give sox about as much work per file as the resampling case.
    Case("telephony", "8 x 120 s 48k/24/2 -> 8k/16/1", 8, 120, 48000, 2, 24, 8000, 1, 16),
    Case("m4a", "24 x 20 s AAC in M4A 44.1k/2 -> 48k/16/2", 24, 20, 44100, 2, 16, 48000, 2, 16,
         container="m4a", tools=("ours", "ffmpeg")),
]

# Content that a resampler and a dither really work on: noise, or a pair of tones with
# a little noise, varied from file to file.
SOUNDS = [
    ["synth", "{d}", "pinknoise", "vol", "0.5"],
    ["synth", "{d}", "sine", "440", "sine", "1234", "synth", "{d}", "whitenoise", "mix", "vol", "0.4"],
    ["synth", "{d}", "whitenoise", "vol", "0.3"],
    ["synth", "{d}", "sine", "100-9000", "sine", "7000-200", "vol", "0.6"],
]


def inputs_of(corpus, case):
    folder = os.path.join(corpus, case.name, "in")
    return [os.path.join(folder, f"{case.name}-{i:03d}.{case.container}") for i in range(case.count)]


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
        wav = path if case.container == "wav" else path + ".wav"
        subprocess.run(["sox", "-R", "-n", "-r", str(case.rate), "-c", str(case.channels),
                        "-b", str(case.bits), "-e", "signed-integer", wav] + effect, check=True)
        if case.container == "m4a":
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav,
                            "-c:a", "aac", "-b:a", "192k", path], check=True)
            os.remove(wav)
    with open(stamp_path, "w") as f:
        f.write(case.stamp())
    return files


# ---- measuring ------------------------------------------------------------------------
