#!/bin/sh
# Builds the Debian package as a packager would (a build of the programs alone, then
# cpack -G DEB) and checks it with dpkg-deb: its Depends, the files it installs and the
# desktop entry's Exec; and that apt could install it here. On CI (CI=true, as root) it also installs the package with dpkg -i,
# converts a file with the installed command line, and removes the package again.
#   check_package.sh SOURCE_DIR [COMPILER_LAUNCHER]
set -eu
source_dir=$1
launcher=${2:-}
work=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "$installed" ]; then dpkg --purge vesk-tarnel-converter > /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVTC_BUILD_TESTS=OFF \
  -DVTC_BUILD_BENCH=OFF ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher} > "$work/configure.log"
cmake --build "$work/build" -j"$(nproc)" > "$work/build.log" || { cat "$work/build.log"; fail "build"; }
(cd "$work/build" && cpack -G DEB > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/build/vesk-tarnel-converter_*.deb)

dpkg-deb -I "$deb" > "$work/info.txt"
depends=$(sed -n 's/^ Depends: //p' "$work/info.txt")
for package in libsox3 libsox-fmt-all libqt5core5a libqt5qml5 libqt5widgets5 qml-module-qtquick2 \
               qml-module-qtquick-controls2 qml-module-qtquick-layouts qml-module-qt-labs-platform \
               libavcodec59 libavformat59 libswresample4; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$package\b" || fail "Depends lacks $package: $depends"
done

dpkg-deb -c "$deb" > "$work/contents.txt"
for entry in "./usr/bin/vesk-tarnel-converter -> ../lib/vesk-tarnel-converter/vesk-tarnel-converter" \
             "./usr/bin/vesk-tarnel-convert -> ../lib/vesk-tarnel-converter/vesk-tarnel-convert" \
             ./usr/lib/vesk-tarnel-converter/vesk-tarnel-worker ./usr/lib/vesk-tarnel-converter/qml/main.qml \
             ./usr/lib/vesk-tarnel-converter/libvesk-tarnel-ffmpeg.so \
             ./usr/share/man/man1/vesk-tarnel-convert.1 ./usr/share/applications/vesk-tarnel-converter.desktop \
             ./usr/share/metainfo/io.github.vesk.TarnelConverter.metainfo.xml \
             ./usr/share/icons/hicolor/scalable/apps/vesk-tarnel-converter.svg; do
  grep -qF -- " $entry" "$work/contents.txt" || fail "the package lacks $entry"
done
dpkg-deb -x "$deb" "$work/root"
grep -qx "Exec=/usr/bin/vesk-tarnel-converter" "$work/root/usr/share/applications/vesk-tarnel-converter.desktop" \
  || fail "the packaged desktop entry does not start /usr/bin/vesk-tarnel-converter"
# Every dependency resolves on this system (apt only simulates here: nothing is installed).
apt-get -s install "$deb" > "$work/simulated.txt" 2>&1 || { cat "$work/simulated.txt"; fail "apt cannot resolve the Depends"; }
grep -q "^Inst vesk-tarnel-converter " "$work/simulated.txt" || { cat "$work/simulated.txt"; fail "apt would not install the package"; }
echo "package $(basename "$deb") checked with dpkg-deb and a simulated apt-get install"

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  # Only a package that is really installed is someone's to keep; one removed earlier may
  # have left its record ("config-files"), which the purge below clears as well.
  case "$(dpkg-query -W -f='${Status}' vesk-tarnel-converter 2>/dev/null)" in
    *" installed") fail "vesk-tarnel-converter is already installed here" ;;
  esac
  installed=yes
  dpkg -i "$deb" || fail "dpkg -i"
  /usr/bin/vesk-tarnel-convert --version | grep -q "^vesk-tarnel-convert " || fail "--version of the installed program"
  cd "$work"
  sox -n -r 48000 -c 2 -b 16 tone.wav synth 0.2 sine 440 gain -6
  /usr/bin/vesk-tarnel-convert --json -p wideband tone.wav > result.json || fail "conversion: $(cat result.json)"
  [ "$(soxi -r tone-converted.wav)" = 16000 ] || fail "the installed program wrote no 16 kHz file"
  dpkg --purge vesk-tarnel-converter > /dev/null
  installed=""
  [ -z "$(dpkg-query -W -f='${Status}' vesk-tarnel-converter 2>/dev/null)" ] \
    || fail "the package left its record in dpkg"
  [ ! -e /usr/bin/vesk-tarnel-convert ] || fail "dpkg -r left /usr/bin/vesk-tarnel-convert"
  echo "installed with dpkg -i, converted a file, removed again"
fi
