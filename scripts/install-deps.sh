#!/usr/bin/env bash
# Installs every Debian package that building, running, testing, benchmarking and packaging Tavol
# need. liblcms2-dev converts pictures' colours, libheif-dev reads HEIC photos (its HEVC encoder
# makes the ones the tests and benchmarks use), libraw-dev reads cameras' RAW photos (their
# previews and their sensors' pixels), libpng-dev reads PNG profiles,
# libexiv2-dev reads photos' EXIF, XMP and IPTC for captions. libqt6svg6 draws the
# program's icon; desktop-file-utils, libxml2-utils, shared-mime-info and man-db check the menu
# entry, the file type and the manual page; poppler-utils renders printed PDFs back to pixels in the
# tests; dpkg-dev and file let CPack work out the package's dependencies. appstream validates the
# software centres' metadata; qt6-wayland lets the program run as a Wayland client, and weston's
# headless compositor is where the tests start it as one. fonts-dejavu-core holds the family new
# words on the page take, so a page of text looks the same on every machine.
# Does nothing (and needs no network) when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libfreeimage-dev libfreeimageplus-dev liblcms2-dev libheif-dev libraw-dev libpng-dev libexiv2-dev
  libgtest-dev googletest libbenchmark-dev
  libxkbcommon-dev imagemagick xvfb xauth zlib1g-dev libvips-dev
  libqt6svg6
  desktop-file-utils libxml2-utils shared-mime-info man-db dpkg-dev file poppler-utils
  appstream qt6-wayland weston fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
