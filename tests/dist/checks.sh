#!/usr/bin/env bash
# Checks of what an installed Tavol brings, run by CTest: checks.sh CHECK ARGS...
# A check whose tool is missing exits 77, which CTest counts as skipped, after saying which tool
# (scripts/install-deps.sh installs every one of them).
set -euo pipefail

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The files under DIR, one relative path a line, sorted; directories left out.
files_under() {
  (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

# The expected list against the actual one, with the difference shown when they differ.
same_files() {
  local expected=$1 actual=$2 what=$3
  LC_ALL=C sort "$expected" >"$scratch/expected"
  if ! diff -u "$scratch/expected" "$actual"; then
    fail "$what differs from $expected (- missing, + not expected)"
  fi
}

case "$1" in
desktop-entry) # ENTRY
  need desktop-file-validate
  desktop-file-validate "$2" || fail "desktop-file-validate refuses $2"
  ;;

metainfo) # METAINFO.xml DESKTOP_ENTRY VERSION SCREENSHOT.png
  # No skip: scripts/install-deps.sh installs appstream with everything else the tests use.
  command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (scripts/install-deps.sh installs the appstream package)"
  appstreamcli validate --no-net --explain "$2" || fail "appstreamcli refuses $2"
  # The id is the menu entry's name, the release the program's version, the screenshot the one
  # kept in the repository, at the size the metainfo says.
  id=$(xmllint --xpath 'string(/component/id)' "$2")
  [ "$id.desktop" = "$(basename "$3")" ] || fail "the id $id is not the menu entry's name $(basename "$3")"
  launchable=$(xmllint --xpath 'string(/component/launchable)' "$2")
  [ "$launchable" = "$(basename "$3")" ] || fail "the launchable $launchable is not $(basename "$3")"
  release=$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$2")
  [ "$release" = "$4" ] || fail "the release $release is not the version $4"
  width=$(xmllint --xpath 'string(//screenshot[1]/image/@width)' "$2")
  height=$(xmllint --xpath 'string(//screenshot[1]/image/@height)' "$2")
  file "$5" | grep -q "PNG image data, $width x $height," || fail "$5 is not a PNG of ${width} x ${height}: $(file "$5")"
  ;;

mime-package) # PACKAGE.xml
  need xmllint update-mime-database
  xmllint --noout "$2" || fail "$2 is not well-formed XML"
  # Built the way the system builds its own database, then read back from what it made.
  mkdir -p "$scratch/mime/packages"
  cp "$2" "$scratch/mime/packages/tavol.xml"
  XDG_DATA_HOME="$scratch" XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>"$scratch/errors" || fail "update-mime-database: $(cat "$scratch/errors")"
  [ ! -s "$scratch/errors" ] || fail "update-mime-database: $(cat "$scratch/errors")"
  grep -qx '50:application/x-tavol:\*\.tavol' "$scratch/mime/globs2" || fail "*.tavol is not application/x-tavol"
  grep -qx 'application/x-tavol text/plain' "$scratch/mime/subclasses" || fail "application/x-tavol is not a kind of text/plain"
  grep -qx 'application/x-tavol:tavol' "$scratch/mime/icons" || fail "application/x-tavol does not show the tavol icon"
  ;;

manual-pages) # PAGE.gz...
  need man
  shift
  for page in "$@"; do
    # As lintian reads a page: every warning of the formatter is a fault of the page.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >"$scratch/out" 2>"$scratch/warnings" ||
      fail "man cannot format $page: $(cat "$scratch/warnings")"
    [ ! -s "$scratch/warnings" ] || fail "$page: $(cat "$scratch/warnings")"
    [ -s "$scratch/out" ] || fail "$page formats to nothing"
  done
  ;;

install-layout) # BUILD_DIR EXPECTED_LIST
  need cmake
  DESTDIR="$scratch/root" cmake --install "$2" --prefix /usr >"$scratch/log" || { cat "$scratch/log"; fail "cmake --install failed"; }
  files_under "$scratch/root" >"$scratch/actual"
  same_files "$3" "$scratch/actual" "the installed file list"
  for program in tavol tavol-cli; do
    [ -x "$scratch/root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
  done
  # What the menu entry names is there: its program and its icon.
  entry="$scratch/root/usr/share/applications/org.example.tavol.desktop"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  # The entry's own Exec and those of its actions.
  for exec_program in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | sort -u); do
    [ -x "$scratch/root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
  done
  [ -f "$scratch/root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon is not an installed icon"
  ;;

package) # DEB EXPECTED_LIST
  need dpkg-deb
  if [ ! -f "$2" ]; then
    echo "skipped: $2 has not been built (make deb builds it)"
    exit 77
  fi
  dpkg-deb -x "$2" "$scratch/root" || fail "dpkg-deb cannot unpack $2"
  files_under "$scratch/root" >"$scratch/actual"
  same_files "$3" "$scratch/actual" "the package's file list"
  depends=$(dpkg-deb -f "$2" Depends)
  echo "Depends: $depends"
  for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libfreeimage3 libfreeimageplus3 libqt6svg6; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "the package does not depend on $library"
  done
  ;;

*)
  fail "unknown check $1"
  ;;
esac
echo "passed: $1"
