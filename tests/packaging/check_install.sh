#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that exactly the desktop files come out:
# the program, its launcher, its metainfo and its icons, and that they refer to each other.
set -euo pipefail
build_dir=$1
prefix=$2
app_id=$3 # the application id that names the desktop files

rm -rf "$prefix"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expected=$(sort <<LIST
bin/ritmova
share/applications/$app_id.desktop
share/metainfo/$app_id.metainfo.xml
share/icons/hicolor/scalable/apps/$app_id.svg
share/icons/hicolor/16x16/apps/$app_id.png
share/icons/hicolor/22x22/apps/$app_id.png
share/icons/hicolor/24x24/apps/$app_id.png
share/icons/hicolor/32x32/apps/$app_id.png
share/icons/hicolor/48x48/apps/$app_id.png
share/icons/hicolor/64x64/apps/$app_id.png
share/icons/hicolor/128x128/apps/$app_id.png
share/icons/hicolor/256x256/apps/$app_id.png
LIST
)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
    echo "Installed files differ from the expected ones:"
    diff <(echo "$expected") <(echo "$installed") || true
    exit 1
fi

[ -x "$prefix/bin/ritmova" ] || { echo "bin/ritmova is not executable"; exit 1; }

# Each fixed-size icon must really be that size: read the PNG header's width and height.
for png in "$prefix"/share/icons/hicolor/*x*/apps/$app_id.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    signature=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
    width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    if [ "$signature" != "89504e470d0a1a0a" ] || [ "${width}x${height}" != "$size" ]; then
        echo "$png is not a ${size} PNG (signature $signature, ${width}x${height})"
        exit 1
    fi
done

desktop="$prefix/share/applications/$app_id.desktop"
grep -qx "Exec=ritmova" "$desktop" || { echo "the launcher does not start ritmova"; exit 1; }
grep -qx "Icon=$app_id" "$desktop" || { echo "the launcher does not name the icon $app_id"; exit 1; }

# The metainfo's launchable must find the installed launcher in the tree.
appstreamcli validate-tree --no-net "$prefix"
echo "Installed as expected into $prefix"
