#!/usr/bin/env python3
"""Writes a corpus of damaged audio files for robustness tests of the converter.

Small valid files are made with the sox command line in many formats, and with the ffmpeg
command line in formats that only FFmpeg's decoders read (AAC and ALAC in MP4, Opus in Ogg
and WebM, WMA, FLAC in Ogg, MP3 inside WAV, u-law AIFF-C, Speex, TTA), then copied with one
damage each: header fields set to absurd values (sample rate, channel count, sample size,
chunk and data sizes), random byte and bit flips, truncations, zeroed or repeated regions,
junk, a wrong extension. The same seed and count give the same files (with the same sox).

    make_damaged.py [--count N] [--seed S] OUTPUT_FOLDER

File names say what was done: "0042-aiff-rate-absurd.aiff".
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

# (name, extension, sox output options, sample rate, channels). A format that this sox
# cannot write is left out.
BASES = [
    ("wav16", "wav", ["-b", "16", "-e", "signed-integer"], 8000, 1),
    ("wav24", "wav", ["-b", "24", "-e", "signed-integer"], 11025, 2),
    ("wavu8", "wav", ["-b", "8", "-e", "unsigned-integer"], 8000, 1),
    ("wavfloat", "wav", ["-b", "32", "-e", "floating-point"], 16000, 2),
    ("wavadpcm", "wav", ["-e", "ima-adpcm"], 8000, 1),
    ("wavgsm", "wav", ["-e", "gsm-full-rate"], 8000, 1),
    ("w64", "w64", ["-b", "16"], 8000, 2),
    ("aiff", "aiff", ["-b", "16"], 8000, 2),
    ("aifc", "aifc", ["-b", "16"], 11025, 1),
    ("flac", "flac", ["-b", "16"], 8000, 1),
    ("flac24", "flac", ["-b", "24"], 22050, 2),
    ("voc", "voc", ["-b", "8", "-e", "unsigned-integer"], 8000, 1),
    ("voc16", "voc", ["-b", "16"], 11025, 2),
    ("au", "au", ["-b", "16"], 8000, 1),
    ("aulaw", "au", ["-e", "mu-law"], 8000, 1),
    ("ogg", "ogg", ["-C", "0"], 8000, 1),
    ("caf", "caf", ["-b", "16"], 8000, 1),
    ("8svx", "8svx", [], 8000, 1),
    ("avr", "avr", ["-b", "16"], 8000, 1),
    ("ircam", "sf", ["-b", "16"], 8000, 1),
    ("nist", "sph", ["-b", "16"], 8000, 1),
    ("maud", "maud", ["-b", "16"], 8000, 1),
    ("smp", "smp", ["-b", "16"], 8000, 1),
    ("sox", "sox", [], 8000, 2),
    ("wavpack", "wv", ["-b", "16"], 8000, 1),
    ("paf", "paf", ["-b", "16"], 8000, 1),
    ("xi", "xi", ["-b", "16"], 8000, 1),
    ("htk", "htk", ["-b", "16"], 8000, 1),
    ("wve", "wve", [], 8000, 1),
]

# (name, extension, ffmpeg output options, sample rate, channels): formats that libsox
# cannot read. A format that this ffmpeg cannot write is left out.
FFMPEG_BASES = [
    ("m4a", "m4a", ["-c:a", "aac", "-b:a", "32k"], 22050, 2),
    ("alac", "m4a", ["-c:a", "alac"], 8000, 1),
    ("opus", "opus", ["-c:a", "libopus", "-b:a", "16k"], 16000, 1),
    ("webm", "webm", ["-c:a", "libopus", "-b:a", "16k"], 48000, 2),
    ("wma", "wma", ["-c:a", "wmav2", "-b:a", "32k"], 22050, 1),
    ("oggflac", "ogg", ["-c:a", "flac", "-f", "ogg"], 8000, 1),
    ("mp3inwav", "wav", ["-c:a", "libmp3lame", "-b:a", "32k", "-f", "wav"], 22050, 1),
    ("aifculaw", "aifc", ["-c:a", "pcm_mulaw", "-f", "aiff"], 8000, 1),
    ("speex", "spx", ["-c:a", "libspeex", "-f", "ogg"], 8000, 1),
    ("tta", "tta", ["-c:a", "tta"], 8000, 2),
]

ABSURD_RATES = [0, 1, 7, 10_000_001, 0x7FFFFFFF, 0xFFFFFFFF, 3_000_000_000]
ABSURD_COUNTS = [0, 3, 65, 255, 256, 0x7FFF, 0xFFFF]
ABSURD_SIZES = [0, 1, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF]


def make_bases(folder, rng):
    """The valid files to damage: a fraction of a second of a tone, made with sox."""
    bases = []
    for name, ext, options, rate, channels in BASES:
        path = os.path.join(folder, name + "." + ext)
        seconds = "%.3f" % rng.uniform(0.05, 0.2)
        cmd = ["sox", "-R", "-n", "-r", str(rate), "-c", str(channels)] + options + [
            path, "synth", seconds, "sine", str(rng.randint(200, 2000))]
        result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if result.returncode == 0 and os.path.getsize(path) > 0:
            with open(path, "rb") as f:
                bases.append((name, ext, f.read()))
    for name, ext, options, rate, channels in FFMPEG_BASES:
        path = os.path.join(folder, name + "." + ext)
        seconds = "%.3f" % rng.uniform(0.05, 0.2)
        tone = "sine=frequency=%d:duration=%s:sample_rate=%d" % (rng.randint(200, 2000), seconds, rate)
        cmd = ["ffmpeg", "-nostdin", "-loglevel", "quiet", "-y", "-f", "lavfi", "-i", tone,
               "-ac", str(channels)] + options + [path]
        try:
            result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except FileNotFoundError:
            break
        if result.returncode == 0 and os.path.getsize(path) > 0:
            with open(path, "rb") as f:
                bases.append((name, ext, f.read()))
    return bases


def find(data, tag, start=0):
    i = data.find(tag, start)
    return i if i >= 0 else None


def put(data, offset, fmt, value):
    """Writes value at offset with struct format fmt, if it fits inside the file."""
    size = struct.calcsize(fmt)
    if offset is None or offset + size > len(data):
        return False
    data[offset:offset + size] = struct.pack(fmt, value & ((1 << (8 * size)) - 1))
    return True


def extended80(value):
    """An 80-bit IEEE extended number as AIFF stores sample rates; value may be inf/nan."""
    if value != value:
        return b"\x7f\xff\xc0" + b"\0" * 7
    if value in (float("inf"), float("-inf")):
        return (b"\xff\xff" if value < 0 else b"\x7f\xff") + b"\x80" + b"\0" * 7
    if value == 0:
        return b"\0" * 10
    sign = 0x8000 if value < 0 else 0
    value = abs(value)
    exponent = 0
    while value >= 2.0:
        value /= 2
        exponent += 1
    while value < 1.0:
        value *= 2
        exponent -= 1
    mantissa = int(value * (1 << 63))
    return struct.pack(">HQ", sign | ((exponent + 16383) & 0x7FFF), mantissa)


# Header fields of the formats whose layout is known: where the rate, channel count,
# sample size and lengths are, as (offset, struct format) in the file.
def header_fields(kind, data):
    fields = {}
    if kind in ("wav16", "wav24", "wavu8", "wavfloat", "wavadpcm", "wavgsm"):
        fmt = find(data, b"fmt ")
        dat = find(data, b"data", 12)
        fields["riffsize"] = (4, "<I")
        if fmt is not None:
            fields["channels"] = (fmt + 10, "<H")
            fields["rate"] = (fmt + 12, "<I")
            fields["byterate"] = (fmt + 16, "<I")
            fields["align"] = (fmt + 20, "<H")
            fields["bits"] = (fmt + 22, "<H")
            fields["fmtsize"] = (fmt + 4, "<I")
            fields["tag"] = (fmt + 8, "<H")
        if dat is not None:
            fields["datasize"] = (dat + 4, "<I")
    elif kind in ("aiff", "aifc"):
        comm = find(data, b"COMM")
        ssnd = find(data, b"SSND")
        fields["formsize"] = (4, ">I")
        if comm is not None:
            fields["channels"] = (comm + 8, ">H")
            fields["frames"] = (comm + 10, ">I")
            fields["bits"] = (comm + 14, ">H")
            fields["rate80"] = (comm + 16, "80")
            fields["commsize"] = (comm + 4, ">I")
        if ssnd is not None:
            fields["datasize"] = (ssnd + 4, ">I")
            fields["ssndoffset"] = (ssnd + 8, ">I")
    elif kind in ("au", "aulaw"):
        fields.update(headersize=(4, ">I"), datasize=(8, ">I"), encoding=(12, ">I"),
                      rate=(16, ">I"), channels=(20, ">I"))
    elif kind in ("voc", "voc16"):
        fields["headersize"] = (20, "<H")
        block = 26
        if len(data) > block + 4:
            fields["blocksize"] = (block + 1, "<H")
            if data[block] == 9:
                fields.update(rate=(block + 4, "<I"), bits=(block + 8, "<B"),
                              channels=(block + 9, "<B"), codec=(block + 10, "<H"))
            elif data[block] == 1:
                fields["timeconstant"] = (block + 4, "<B")
                fields["codec"] = (block + 5, "<B")
    elif kind in ("flac", "flac24"):
        # STREAMINFO: 20 bits of rate, 3 of channels - 1, 5 of bits - 1, 36 of length,
        # starting at byte 18; the minimum and maximum block sizes at 8 and 10.
        fields.update(blocksize=(8, ">H"), maxblock=(10, ">H"), streaminfo=(18, ">Q"))
    elif kind == "w64":
        fmt = find(data, b"fmt ")
        if fmt is not None:
            fields["channels"] = (fmt + 26, "<H")
            fields["rate"] = (fmt + 28, "<I")
            fields["bits"] = (fmt + 38, "<H")
        dat = find(data, b"data")
        if dat is not None:
            fields["datasize"] = (dat + 16, "<Q")
    elif kind in ("m4a", "alac"):
        mdhd = find(data, b"mdhd")
        if mdhd is not None:
            fields["timescale"] = (mdhd + 16, ">I")
            fields["duration"] = (mdhd + 20, ">I")
        entry = find(data, b"mp4a") if kind == "m4a" else find(data, b"alac")
        if entry is not None:
            fields["channels"] = (entry + 20, ">H")
            fields["bits"] = (entry + 22, ">H")
            fields["rate"] = (entry + 28, ">I")
    elif kind in ("opus", "webm"):
        head = find(data, b"OpusHead")
        if head is not None:
            fields["channels"] = (head + 9, "<B")
            fields["preskip"] = (head + 10, "<H")
    elif kind == "ogg":
        ident = find(data, b"\x01vorbis")
        if ident is not None:
            fields["channels"] = (ident + 11, "<B")
            fields["rate"] = (ident + 12, "<I")
    return fields


def damage_field(kind, data, rng):
    """Sets one known header field to an absurd value. Returns the damage's name."""
    fields = header_fields(kind, data)
    if not fields:
        return None
    name = rng.choice(sorted(fields))
    offset, fmt = fields[name]
    if fmt == "80":
        value = rng.choice([0.0, 1e-3, 0.5, 1e30, 1e4000, float("nan"), -44100.0, 3e9])
        if offset + 10 > len(data):
            return None
        data[offset:offset + 10] = extended80(value)
        return name + "-absurd"
    if name == "streaminfo":
        packed = struct.unpack_from(">Q", data, offset)[0] if offset + 8 <= len(data) else 0
        part = rng.choice(["rate", "channels", "bits", "length"])
        shifts = {"rate": (44, 0xFFFFF), "channels": (41, 0x7), "bits": (36, 0x1F),
                  "length": (0, 0xFFFFFFFFF)}
        shift, mask = shifts[part]
        value = rng.choice([0, mask, rng.randint(0, mask)])
        packed = (packed & ~(mask << shift)) | (value << shift)
        put(data, offset, ">Q", packed)
        return "flac-" + part + "-absurd"
    if "rate" in name:
        value = rng.choice(ABSURD_RATES)
    elif "size" in name or name in ("frames",):
        value = rng.choice(ABSURD_SIZES)
    else:
        value = rng.choice(ABSURD_COUNTS)
    if not put(data, offset, fmt, value):
        return None
    return name + "-absurd"


def flip_bytes(data, rng, start, end, count):
    end = min(end, len(data))
    if end <= start:
        return
    for _ in range(count):
        data[rng.randrange(start, end)] = rng.randrange(256)


def damage(kind, ext, original, rng):
    """One damaged copy of original: (bytes, damage name, extension)."""
    data = bytearray(original)
    choice = rng.choices(
        ["field", "field2", "truncate", "truncate-header", "flip-header", "flip-anywhere",
         "bitflip", "zero-region", "repeat-region", "junk-appended", "junk-inserted",
         "wrong-extension", "random-bytes", "empty"],
        weights=[30, 10, 12, 8, 12, 8, 6, 4, 3, 2, 2, 2, 1, 0.3])[0]
    if choice in ("field", "field2"):
        name = damage_field(kind, data, rng)
        if name and choice == "field2":
            second = damage_field(kind, data, rng)
            name = name + "+" + second if second else name
        if name:
            return bytes(data), name, ext
        choice = "flip-header"
    if choice == "truncate":
        cut = rng.randrange(1, max(2, len(data)))
        return bytes(data[:cut]), "truncated-%d" % cut, ext
    if choice == "truncate-header":
        cut = rng.randrange(1, min(80, len(data)))
        return bytes(data[:cut]), "header-cut-%d" % cut, ext
    if choice == "flip-header":
        flip_bytes(data, rng, 0, 64, rng.randint(1, 6))
        return bytes(data), "header-bytes", ext
    if choice == "flip-anywhere":
        flip_bytes(data, rng, 0, len(data), rng.randint(1, 40))
        return bytes(data), "bytes", ext
    if choice == "bitflip":
        for _ in range(rng.randint(1, 8)):
            i = rng.randrange(len(data))
            data[i] ^= 1 << rng.randrange(8)
        return bytes(data), "bits", ext
    if choice == "zero-region":
        start = rng.randrange(len(data))
        length = rng.randint(1, 256)
        data[start:start + length] = bytes(min(length, len(data) - start))
        return bytes(data), "zeroed", ext
    if choice == "repeat-region":
        start = rng.randrange(len(data))
        data[start:start] = data[start:start + rng.randint(4, 128)] * rng.randint(2, 20)
        return bytes(data), "repeated", ext
    if choice == "junk-appended":
        return bytes(data) + rng.randbytes(rng.randint(1, 2048)), "junk-after", ext
    if choice == "junk-inserted":
        at = rng.randrange(len(data))
        data[at:at] = rng.randbytes(rng.randint(1, 64))
        return bytes(data), "junk-inside", ext
    if choice == "wrong-extension":
        other = rng.choice([e for e in ("wav", "aiff", "flac", "au", "voc", "ogg", "mp3") if e != ext])
        return bytes(data), "named-" + other, other
    if choice == "random-bytes":
        return rng.randbytes(rng.randint(1, 4096)), "random", ext
    return b"", "empty", ext


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", help="where to write the files (created if missing)")
    parser.add_argument("--count", type=int, default=300, help="how many files (default 300)")
    parser.add_argument("--seed", type=int, default=20261212, help="random seed")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        bases = make_bases(scratch, rng)
    if not bases:
        print("make_damaged.py: sox made no files; is sox installed?", file=sys.stderr)
        return 1
    for i in range(args.count):
        kind, ext, original = bases[i % len(bases)]
        data, what, out_ext = damage(kind, ext, original, rng)
        name = "%04d-%s-%s.%s" % (i, kind, what, out_ext)
        with open(os.path.join(args.folder, name), "wb") as f:
            f.write(data)
    print("wrote %d damaged files from %d formats: %s"
          % (args.count, len(bases), " ".join(b[0] for b in bases)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
