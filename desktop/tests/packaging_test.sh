#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian package,
# then checks what a user's system would get, judged where it can be by
# Debian's own tools: lintian, appstreamcli, desktop-file-validate, man and
# hardening-check.
# Usage: packaging_test.sh BUILD_DIR SOURCE_DIR   (NODE names node.js, default node)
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

# The same licence in the licence file, the front end's package, the CMake
# project and the AppStream metadata.
one_licence() {  # one_licence METAINFO
  grep -q "GNU GENERAL PUBLIC LICENSE" "$source_dir/LICENSE" &&
    grep -q "Version 3, 29 June 2007" "$source_dir/LICENSE" &&
    grep -q '"license": "GPL-3.0-or-later"' "$source_dir/packages/client/package.json" &&
    grep -qx "# SPDX-License-Identifier: GPL-3.0-or-later" "$source_dir/CMakeLists.txt" &&
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$1"
}

# Every screenshot is published from the repository's docs/ folder.
screenshots_in_docs() {  # screenshots_in_docs METAINFO
  local images
  images=$(sed -n 's|.*<image[^>]*>https://[^/]*/\(.*\)</image>.*|\1|p' "$1")
  [ -n "$images" ] || { echo "no screenshot"; return 1; }
  for image in $images; do
    case $image in docs/*) ;; *) echo "$image is not in docs/"; return 1 ;; esac
    file "$source_dir/$image" | grep -q "PNG image data" || { echo "$image is not a PNG in the repository"; return 1; }
  done
}

# man renders the page without a warning, with the sections a reader looks for.
man_renders() {  # man_renders PAGE
  local rendered
  man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>"$scratch/man-warnings" >/dev/null || return 1
  if [ -s "$scratch/man-warnings" ]; then cat "$scratch/man-warnings"; return 1; fi
  rendered=$(man -l "$1") || return 1
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" <<<"$rendered" || { echo "no $section section"; return 1; }
  done
}

# `man -k` (apropos) finds both pages once mandb has indexed the folder.
apropos_finds_both() {  # apropos_finds_both MANPATH
  mandb -q "$1" && man -M "$1" -k lectorin >"$scratch/apropos" || return 1
  cat "$scratch/apropos"
  grep -q "^lectorin (1)" "$scratch/apropos" && grep -q "^lectorin-server (1)" "$scratch/apropos"
}

# The copyright file is in Debian's machine-readable format, read strictly,
# and puts the project under GPL-3+.
copyright_is_machine_readable() {  # copyright_is_machine_readable FILE
  /usr/bin/python3 - "$1" <<'PYTHON'
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as source:
    copyright = Copyright(source, strict=True)
project = copyright.find_files_paragraph("src/main.cpp")
assert project is not None and project.license.synopsis == "GPL-3+", "the project is not GPL-3+"
PYTHON
}

# The changelog's newest entry, the newest AppStream release, the manual pages
# and the front end's package all name the package's version.
one_version() {  # one_version ROOT VERSION
  local root=$1 version=$2 named
  named=$(zcat "$root/usr/share/doc/lectorin-desktop/changelog.gz" | dpkg-parsechangelog -l- -S Version)
  [ "$named" = "$version" ] || { echo "the changelog names $named"; return 1; }
  named=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/$id.metainfo.xml" | head -n 1)
  [ "$named" = "<release version=\"$version\"" ] || { echo "the AppStream metadata names $named"; return 1; }
  for page in lectorin lectorin-server; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"Lectorin $version\"" ||
      { echo "$page(1) names another version"; return 1; }
  done
  grep -q "\"version\": \"$version\"" "$source_dir/packages/client/package.json" ||
    { echo "packages/client/package.json names another version"; return 1; }
}

prefix=$scratch/usr
cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }

id=org.lectorin.Lectorin
check "the shell is installed as bin/lectorin" test -x "$prefix/bin/lectorin"
check "the server is installed beside it" test -x "$prefix/bin/lectorin-server"
check "the desktop entry is valid" desktop-file-validate "$prefix/share/applications/$id.desktop"
check "the desktop entry starts lectorin" grep -qx "Exec=lectorin" "$prefix/share/applications/$id.desktop"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
check "the AppStream metadata is valid, strictly" appstreamcli validate --strict --no-net "$metainfo"
check "the licence is GPL-3.0-or-later everywhere" one_licence "$metainfo"
check "the screenshots are images in docs/" screenshots_in_docs "$metainfo"
for size in 16 24 32 48 64 128 256 512; do
  check "a ${size}x${size} icon" png_is "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" "$size"
done
check "the double-density 128 icon" png_is "$prefix/share/icons/hicolor/128x128@2/apps/$id.png" 256
check "the scalable icon" grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
if [ -f "$source_dir/packages/client/dist-h5/index.html" ]; then
  check "the front end lies in the resource folder" test -f "$prefix/share/lectorin/dist-h5/index.html"
  check "the notices list every bundled package's licence" "${NODE:-node}" "$source_dir/desktop/tests/check_notices.mjs" \
    "$prefix/share/lectorin/dist-h5/third-party-notices.txt" "$prefix/share/doc/lectorin-desktop/copyright" \
    "$source_dir/packages/client"
fi
for page in lectorin lectorin-server; do
  check "man -l renders $page(1)" man_renders "$prefix/share/man/man1/$page.1.gz"
done
check "man -k lectorin lists both pages" apropos_finds_both "$prefix/share/man"
check "the copyright file is machine-readable" copyright_is_machine_readable "$prefix/share/doc/lectorin-desktop/copyright"

(cd "$build_dir" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/deb/*.deb)
check "the package is lectorin-desktop 0.1.0" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = \
  "Package: lectorin-desktop Version: 0.1.0 "
check "the package depends on WebKitGTK 4.1" sh -c "dpkg-deb -f '$deb' Depends | grep -q libwebkit2gtk-4.1-0"
check "the package depends on libzip and libxml2, which the Word and EPUB export need" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -q libzip4 && dpkg-deb -f '$deb' Depends | grep -q libxml2"
check "the package needs none of the tools the tests read exports with" \
  sh -c "! dpkg-deb -f '$deb' Depends Recommends | grep -Eq 'pandoc|epubcheck'"
check "the package recommends a Secret Service keyring and ca-certificates" sh -c \
  "dpkg-deb -f '$deb' Recommends | grep -q 'gnome-keyring |' && dpkg-deb -f '$deb' Recommends | grep -q ca-certificates"
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for path in ./usr/bin/lectorin ./usr/bin/lectorin-server ./usr/share/applications/$id.desktop \
  ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/$id.png \
  ./usr/share/man/man1/lectorin.1.gz ./usr/share/man/man1/lectorin-server.1.gz \
  ./usr/share/doc/lectorin-desktop/copyright ./usr/share/doc/lectorin-desktop/changelog.gz; do
  check "the package holds $path" grep -qx "$path" "$scratch/contents"
done
dpkg-deb -x "$deb" "$scratch/root"
check "the package's version is the same everywhere" one_version "$scratch/root" "$(dpkg-deb -f "$deb" Version)"
# Debian 12's flags add no control-flow protection, hence --nocfprotection.
check "both programs are hardened" hardening-check --nocfprotection \
  "$scratch/root/usr/bin/lectorin" "$scratch/root/usr/bin/lectorin-server"
# lintian's findings are printed in any case; an error or a warning fails.
echo "lintian --pedantic:"
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1
lintian_status=$?
sed 's/^/    /' "$scratch/lintian"
if [ "$lintian_status" -eq 0 ]; then
  echo "ok: lintian reports no error or warning"
else
  echo "FAILED: lintian reports errors or warnings (status $lintian_status)"
  failures=$((failures + 1))
fi

echo "packaging: $failures failed"
[ "$failures" -eq 0 ]
