#!/bin/sh
# Installs a built tree with --strip into a fresh prefix and checks what a user and a
# desktop get: the links in bin/ (and listed in install_manifest.txt), a stripped program
# that converts from that prefix, the man page, a desktop entry whose Exec is the installed
# program, and desktop entry and AppStream metainfo that their validators accept.
#   check_install.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/opt/vtc"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip > "$work/install.log"
manifest="$build/install_manifest.txt"
for program in vesk-tarnel-converter vesk-tarnel-convert; do
  [ -L "$prefix/bin/$program" ] || fail "no link $prefix/bin/$program"
  [ -x "$prefix/bin/$program" ] || fail "the link $prefix/bin/$program leads nowhere"
  grep -qx "$prefix/bin/$program" "$manifest" || fail "$program's link is not in install_manifest.txt"
done
for file in share/man/man1/vesk-tarnel-convert.1 share/metainfo/io.github.vesk.TarnelConverter.metainfo.xml \
            share/applications/vesk-tarnel-converter.desktop lib/vesk-tarnel-converter/qml/main.qml \
            lib/vesk-tarnel-converter/vesk-tarnel-worker; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
  grep -qx "$prefix/$file" "$manifest" || fail "$file is not in install_manifest.txt"
done
file -L "$prefix/bin/vesk-tarnel-convert" | grep -q ", stripped" || fail "the installed program is not stripped"

desktop="$prefix/share/applications/vesk-tarnel-converter.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/bin/vesk-tarnel-converter" ] || fail "Exec is '$exec_line', not the installed program"
[ -x "$exec_line" ] || fail "Exec names no program"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.vesk.TarnelConverter.metainfo.xml" \
  || fail "appstreamcli refuses the metainfo"
groff -man -ww -z "$prefix/share/man/man1/vesk-tarnel-convert.1" 2> "$work/groff.log"
[ ! -s "$work/groff.log" ] || fail "the man page has troff warnings: $(cat "$work/groff.log")"

# The installed command line, reached through its link from another folder, converts.
cd "$work"
sox -n -r 48000 -c 2 -b 16 tone.wav synth 0.2 sine 440 gain -6
PATH="$prefix/bin:$PATH" vesk-tarnel-convert --version | grep -q "^vesk-tarnel-convert " || fail "--version"
PATH="$prefix/bin:$PATH" vesk-tarnel-convert -p telephony tone.wav > result.txt || fail "the conversion failed: $(cat result.txt)"
[ "$(soxi -r tone-converted.wav)" = 8000 ] && [ "$(soxi -c tone-converted.wav)" = 1 ] || fail "the output is not 8000 Hz mono"
echo "install checks passed"
