#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building (and, with "test", testing; with "bench",
# testing and bench/run) needs.
# Only missing packages are installed; apt is left alone when everything is there.
set -euo pipefail

# librsvg2-bin renders the fixed-size icons at build time, so that every install has them;
# libfontconfig-dev lets the start-up load the font configuration on a second core.
# orca and speech-dispatcher (its dummy module, sound through the audio plugins' libao) let the
# end-to-end tests hear the program through the real screen reader.
build_packages=(build-essential cmake qt6-base-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra librsvg2-bin)
test_packages=(qt6-base-private-dev xvfb xauth openbox xdotool xclip wmctrl x11-utils imagemagick
               dbus at-spi2-core python3-dbus libxtst-dev libxi-dev
               clang libclang-rt-dev libbenchmark-dev
               desktop-file-utils appstream
               weston xwayland qt6-wayland xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               orca speech-dispatcher speech-dispatcher-audio-plugins)
# bench/run's: taptempo is the peer that the benchmarks compare with, perf profiles start-up.
bench_packages=(taptempo linux-perf)

wanted=("${build_packages[@]}")
if [ "${1:-}" = "test" ]; then
    wanted+=("${test_packages[@]}")
fi
if [ "${1:-}" = "bench" ]; then
    wanted+=("${test_packages[@]}" "${bench_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
