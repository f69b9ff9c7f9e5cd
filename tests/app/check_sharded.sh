#!/bin/sh
# Runs the README's recipe for sharding one list across processes with GNU Parallel, as
# written there but with its two folders moved into a scratch folder, over a few hundred
# tiny files; then checks with python that every file was converted exactly once, that
# each output is a WAV file python's wave module reads, and that running it again skips
# every file.
#   check_sharded.sh SOURCE_DIR PROGRAM_DIR
set -eu
source_dir=$1
program_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The recipe: the sh block that follows the marker in the README.
awk '/<!-- sharded recipe/ { marked = 1; next }
     marked && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$source_dir/README.md" > "$work/recipe.sh"
grep -q "parallel" "$work/recipe.sh" || fail "no recipe found in the README"
sed -i "s|/data/in|$work/in|g; s|/data/out|$work/out|g" "$work/recipe.sh"

mkdir -p "$work/in"
sox -n -r 22050 -c 1 -b 16 "$work/seed.flac" synth 0.02 sine 300
sox -n -r 48000 -c 2 -b 24 "$work/seed.wav" synth 0.02 sine 500
for shelf in a b c; do
  mkdir -p "$work/in/$shelf"
  i=0
  while [ $i -lt 50 ]; do
    cp "$work/seed.flac" "$work/in/$shelf/$shelf take $i.flac"
    cp "$work/seed.wav" "$work/in/$shelf/${shelf}note$i.wav"
    i=$((i + 1))
  done
done

cd "$work"
PATH="$program_dir:$PATH" sh -eu recipe.sh || fail "the recipe failed"
[ "$(wc -l < list.txt)" -eq 300 ] || fail "the list holds $(wc -l < list.txt) files, not 300"
[ "$(grep -vc '^Seq' shards.log)" -eq 2 ] || fail "not two shards: $(cat shards.log)"

check() {  # check STATUS: every listed file has exactly one result line, with that status
  python3 - "$1" <<'PY'
import json, sys, wave
want = sys.argv[1]
listed = [line.rstrip("\n") for line in open("list.txt")]
seen = {}
for line in open("results.jsonl"):
    r = json.loads(line)
    seen.setdefault(r["input"], []).append(r["status"])
    if r["status"] == "converted":
        with wave.open(r["output"]) as w:
            assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (44100, 2, 2), r["output"]
bad = {k: v for k, v in seen.items() if v != [want]}
missing = set(listed) - set(seen)
extra = set(seen) - set(listed)
if bad or missing or extra:
    print("wrong results:", list(bad.items())[:5], "missing:", sorted(missing)[:5], "extra:", sorted(extra)[:5])
    sys.exit(1)
print(len(listed), "files", want, "exactly once")
PY
}
check converted || fail "first run"
[ "$(find out -name '*.wav' | wc -l)" -eq 300 ] || fail "not 300 outputs"
PATH="$program_dir:$PATH" sh -eu recipe.sh || fail "the recipe failed when run again"
check skipped || fail "second run"
