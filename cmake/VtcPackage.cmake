# `cpack -G DEB` in the build folder makes a Debian package of the installed layout.
# Libraries linked at build time are found by dpkg-shlibdeps; what is loaded only at run
# time (libsox's format plug-ins, the QML modules the interface imports, the SVG image
# plug-in for the icon) is listed by hand.
set(CPACK_PACKAGE_NAME vesk-tarnel-converter)
set(CPACK_PACKAGE_VENDOR "Vesk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convert batches of audio files to WAV files with a canonical header")
set(CPACK_PACKAGE_DESCRIPTION "Vesk Tarnel Converter turns audio files of every format \
libsox reads into plain WAV files at one sample rate, channel count and bit depth, each with \
the canonical 44-byte header. It has a window (vesk-tarnel-converter) and a command line \
(vesk-tarnel-convert).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vesk <vesk@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsox-fmt-all, qml-module-qtqml, qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-controls2, qml-module-qtquick-layouts, qml-module-qt-labs-platform, libqt5svg5")
set(CPACK_GENERATOR DEB)
include(CPack)
