#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package,
# then checks what a user's system would get.
# Usage: packaging_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build_dir=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # check DESCRIPTION COMMAND...
  local description=$1
  shift
  if "$@" >"$scratch/out" 2>&1; then
    echo "ok: $description"
  else
    echo "FAILED: $description"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
  fi
}

png_is() {  # png_is FILE SIZE
  file "$1" | grep -q "PNG image data, $2 x $2"
}

prefix=$scratch/usr
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }

id=org.lectorin.Lectorin
check "the shell is installed as bin/lectorin" test -x "$prefix/bin/lectorin"
check "the server is installed beside it" test -x "$prefix/bin/lectorin-server"
check "the desktop entry is valid" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "the desktop entry starts lectorin" grep -qx "Exec=lectorin" "$prefix/share/applications/$id.desktop"
check "the AppStream metadata is valid" appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
for size in 16 24 32 48 64 128 256 512; do
  check "a ${size}x${size} icon" png_is "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" "$size"
done
check "the double-density 128 icon" png_is "$prefix/share/icons/hicolor/128x128@2/apps/$id.png" 256
check "the scalable icon" grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
if [ -f "$source_dir/packages/client/dist-h5/index.html" ]; then
  check "the front end lies in the resource folder" test -f "$prefix/share/lectorin/dist-h5/index.html"
fi

(cd "$build_dir" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/*.deb)
check "the package is lectorin-desktop 0.1.0" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: lectorin-desktop Version: 0.1.0 "
check "the package depends on WebKitGTK 4.1" sh -c "dpkg-deb -f '$deb' Depends | grep -q libwebkit2gtk-4.1-0"
check "the package depends on libzip, which the Word and EPUB export need" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -q libzip4"
check "the package needs none of the tools the tests read exports with" \
  sh -c "! dpkg-deb -f '$deb' Depends Recommends | grep -Eq 'pandoc|epubcheck'"
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for path in ./usr/bin/lectorin ./usr/bin/lectorin-server ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/$id.png; do
  check "the package holds $path" grep -qx "$path" "$scratch/contents"
done

echo "packaging: $failures failed"
[ "$failures" -eq 0 ]
