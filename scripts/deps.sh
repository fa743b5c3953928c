#!/usr/bin/env bash
# Installs the packages that building (and, with "test", testing; with "bench", testing and
# bench/run) needs: with apt on Debian and Ubuntu, dnf on Fedora, pacman on Arch, zypper on
# openSUSE. Only missing packages are installed; the package manager is left alone when
# everything is there. Elsewhere it lists what is needed and stops.
set -euo pipefail

# librsvg2-bin renders the fixed-size icons at build time, so that every install has them;
# libfontconfig-dev lets the start-up load the font configuration on a second core;
# qt6-tools-dev (CMake's Qt6LinguistTools) and qt6-l10n-tools (lupdate, lrelease) turn the
# translations into the files built into the program.
# orca and speech-dispatcher (its dummy module, sound through the audio plugins' libao) let the
# end-to-end tests hear the program through the real screen reader; locales holds the sources
# they make a Russian locale from. espeak-ng, the voice Orca and NVDA speak with, reads back what
# the program tells a screen reader; qt6-translations-l10n holds Qt's own Russian texts (the
# help window's context menu, the error box's button), which the program loads under ru_RU.
# ccache keeps the test runs' compiles between runs (scripts/compile-cache.sh).
build_packages=(build-essential cmake qt6-base-dev qt6-tools-dev qt6-l10n-tools libfontconfig-dev
                fonts-dejavu-core fonts-dejavu-extra librsvg2-bin)
test_packages=(qt6-base-private-dev xvfb xauth openbox xdotool xclip wmctrl x11-utils imagemagick
               dbus at-spi2-core python3-dbus libxtst-dev libxi-dev
               clang libclang-rt-dev libbenchmark-dev
               desktop-file-utils appstream
               weston xwayland qt6-wayland xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               orca speech-dispatcher speech-dispatcher-audio-plugins locales espeak-ng
               qt6-translations-l10n ccache)
# bench/run's: taptempo is the peer that the benchmarks compare with, perf profiles start-up.
bench_packages=(taptempo linux-perf)

# The same packages on the other distributions: one row per Debian package above, then its
# names for dnf (Fedora), pacman (Arch) and zypper (openSUSE), commas between several; "-" where
# another package of that distribution already brings it, or it has none (taptempo is Debian's).
equivalents="
build-essential          gcc-c++,make                   base-devel          gcc-c++,make
cmake                    cmake                          cmake               cmake
qt6-base-dev             qt6-qtbase-devel               qt6-base            qt6-base-devel
qt6-tools-dev            qt6-qttools-devel              qt6-tools           qt6-linguist-devel
qt6-l10n-tools           qt6-linguist                   -                   qt6-tools-linguist
libfontconfig-dev        fontconfig-devel               fontconfig          fontconfig-devel
fonts-dejavu-core        dejavu-sans-fonts,dejavu-serif-fonts,dejavu-sans-mono-fonts ttf-dejavu dejavu-fonts
fonts-dejavu-extra       -                              -                   -
librsvg2-bin             librsvg2-tools                 librsvg             rsvg-convert
qt6-base-private-dev     qt6-qtbase-private-devel       -                   qt6-base-private-devel
xvfb                     xorg-x11-server-Xvfb           xorg-server-xvfb    xorg-x11-server-Xvfb
xauth                    xorg-x11-xauth                 xorg-xauth          xauth
openbox                  openbox                        openbox             openbox
xdotool                  xdotool                        xdotool             xdotool
xclip                    xclip                          xclip               xclip
wmctrl                   wmctrl                         wmctrl              wmctrl
x11-utils                xdpyinfo,xev,xprop,xwininfo    xorg-xdpyinfo,xorg-xev,xorg-xprop,xorg-xwininfo xdpyinfo,xev,xprop,xwininfo
imagemagick              ImageMagick                    imagemagick         ImageMagick
dbus                     dbus-daemon                    dbus                dbus-1
at-spi2-core             at-spi2-core                   at-spi2-core        at-spi2-core
python3-dbus             python3-dbus                   python-dbus         python3-dbus-python
libxtst-dev              libXtst-devel                  libxtst             libXtst-devel
libxi-dev                libXi-devel                    libxi               libXi-devel
clang                    clang                          clang               clang
libclang-rt-dev          compiler-rt                    compiler-rt         -
libbenchmark-dev         google-benchmark-devel         benchmark           benchmark-devel
desktop-file-utils       desktop-file-utils             desktop-file-utils  desktop-file-utils
appstream                appstream                      appstream           AppStream
weston                   weston                         weston              weston
xwayland                 xorg-x11-server-Xwayland       xorg-xwayland       xwayland
qt6-wayland              qt6-qtwayland                  qt6-wayland         qt6-wayland
xserver-xorg-core        xorg-x11-server-Xorg           xorg-server         xorg-x11-server
xserver-xorg-video-dummy xorg-x11-drv-dummy             xf86-video-dummy    xf86-video-dummy
x11-xserver-utils        xrandr                         xorg-xrandr         xrandr
orca                     orca                           orca                orca
speech-dispatcher        speech-dispatcher              speech-dispatcher   speech-dispatcher
speech-dispatcher-audio-plugins -                       -                   -
locales                  glibc-locale-source            -                   glibc-i18ndata
espeak-ng                espeak-ng                      espeak-ng           espeak-ng
qt6-translations-l10n    qt6-qttranslations             qt6-translations    qt6-translations
ccache                   ccache                         ccache              ccache
taptempo                 -                              -                   -
linux-perf               perf                           perf                perf
"

wanted=("${build_packages[@]}")
if [ "${1:-}" = "test" ]; then
    wanted+=("${test_packages[@]}")
fi
if [ "${1:-}" = "bench" ]; then
    wanted+=("${test_packages[@]}" "${bench_packages[@]}")
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# Debian and Ubuntu.
if command -v dpkg-query >/dev/null && command -v apt-get >/dev/null; then
    missing=()
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && exit 0

    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    exit 0
fi

# names_for COLUMN: the names in the table's COLUMN (2 dnf, 3 pacman, 4 zypper) of the wanted
# packages, one per line, each once. A wanted package without a whole row is reported and left
# to the user.
names_for() {
    printf '%s\n' "${wanted[@]}" | awk -v column="$1" -v table="$equivalents" '
        BEGIN {
            count = split(table, rows, "\n")
            for (i = 1; i <= count; i++)
                if (split(rows[i], fields) == 4)
                    names[fields[1]] = fields[column]
        }
        !($0 in names) {
            print "deps.sh: no name known here for Debian'"'"'s " $0 "; install its equivalent yourself" > "/dev/stderr"
            next
        }
        {
            count = split(names[$0], list, ",")
            for (i = 1; i <= count; i++)
                if (list[i] != "-" && !seen[list[i]]++)
                    print list[i]
        }'
}

# install_with TOOL COLUMN QUERY INSTALL...: installs with INSTALL the packages of COLUMN that
# QUERY (a command taking one name) does not find installed.
install_with() {
    local tool=$1 column=$2 query=$3 name
    shift 3
    local missing=()
    while read -r name; do
        if ! $query "$name" >/dev/null 2>&1; then
            missing+=("$name")
        fi
    done < <(names_for "$column")
    [ ${#missing[@]} -eq 0 ] && exit 0
    echo "Installing with $tool: ${missing[*]}"
    $sudo "$@" "${missing[@]}"
    exit 0
}

# shellcheck disable=SC2317 # called through install_with
rpm_installed() { command -v rpm >/dev/null && rpm -q "$1"; }
# shellcheck disable=SC2317 # called through install_with
pacman_installed() { pacman -Q "$1"; }

if command -v dnf >/dev/null; then
    install_with dnf 2 rpm_installed dnf install -y
elif command -v pacman >/dev/null; then
    install_with pacman 3 pacman_installed pacman -S --needed --noconfirm
elif command -v zypper >/dev/null; then
    install_with zypper 4 rpm_installed zypper --non-interactive install --no-recommends
fi

{
    echo "deps.sh: found none of apt-get, dnf, pacman or zypper, so nothing was installed."
    echo "Install these packages (Debian's names; README.md lists them for Fedora, Arch and"
    echo "openSUSE too) with your system's package manager, then run this again:"
    printf '  %s\n' "${wanted[@]}"
} >&2
exit 1
