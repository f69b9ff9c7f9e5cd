#!/bin/sh
# Installs what building, running and testing the converter needs on Debian 12.
set -eu
packages="build-essential cmake pkg-config clang libclang-rt-14-dev
  qtbase5-dev qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qt-labs-platform
  qml-module-qtqml-models2 qml-module-qttest qml-module-qt-labs-folderlistmodel
  qml-module-qt-labs-settings
  libqt5svg5 libsox-dev libsox-fmt-all libseccomp-dev sox ffmpeg
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev python3 xvfb xauth time
  parallel appstream desktop-file-utils dpkg-dev file groff-base
  dbus at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0 qttools5-dev-tools x11-utils"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
