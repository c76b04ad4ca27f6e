#!/usr/bin/env bash
# Makes the screenshot the software-centre metadata shows: the desktop program on the sample
# composition, under a virtual X server of 1280 x 800, its strip on the sample's pictures, in a
# home of its own (no user settings are read or written).
# usage: scripts/make-screenshot.sh [BUILD_FOLDER] [OUT.png]   (dist/screenshots/main.png by default)
set -euo pipefail
build=${1:-build}
out=${2:-dist/screenshots/main.png}
here=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home/.config" "$scratch/home/Pictures"
cp "$here"/examples/*.jpg "$here"/examples/*.png "$here"/examples/*.bmp "$scratch/home/Pictures/"
cat >"$scratch/shot.sh" <<SHOT
#!/usr/bin/env bash
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
"$build/src/tavol" "$here/examples/sample.tavol" &
program=\$!
# The window shows maximised once the window manager-less server has mapped it; its pictures
# and the strip's thumbnails arrive within moments.
sleep 5
import -window root "$scratch/shot.png"
kill \$program
SHOT
chmod +x "$scratch/shot.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$scratch/shot.sh"
mkdir -p "$(dirname "$out")"
# Only the program's window, without the empty screen around it.
convert "$scratch/shot.png" -trim +repage -strip "$out"
echo "wrote $out"
