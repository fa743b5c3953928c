#!/usr/bin/env bash
# scripts/deps.sh on systems it can and cannot serve, with stand-ins for the package tools that
# record how they were called. Each run gets a PATH of its own: a folder that holds the few
# tools the script needs and the stand-ins of that case, nothing else.
# Usage: check_deps.sh PATH-OF-DEPS.SH
set -euo pipefail
deps=$1
work=$(mktemp -d /tmp/ritmova-deps.XXXXXX)
trap 'rm -rf "$work"' EXIT
bash_path=$(command -v bash)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_eq() {
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        fail "$1: expected '$2', saw '$3'"
    fi
}

# A stand-in that records its call ("NAME ARGUMENTS") and, asked about a package, answers from
# installed.txt: rpm -q, pacman -Q and dpkg-query -W say installed only for the names listed.
stand_in() {
    cat >"$case_dir/bin/$1" <<EOF
#!$bash_path
name=\$(basename "\$0")
last=\${*: -1}
case "\$name \$1" in
"rpm -q" | "pacman -Q")
    grep -qx -- "\$last" "$case_dir/installed.txt" ;;
"dpkg-query -W")
    grep -qx -- "\$last" "$case_dir/installed.txt" && echo "install ok installed" ;;
*)
    echo "\$name \$*" >>"$case_dir/calls" ;;
esac
EOF
    chmod +x "$case_dir/bin/$1"
}

# new_case NAME STAND-IN...: a fresh folder for one run, its PATH holding the basic tools and
# the given stand-ins; installed.txt starts empty.
new_case() {
    case_dir="$work/$1"
    shift
    mkdir -p "$case_dir/bin"
    : >"$case_dir/installed.txt"
    local tool
    for tool in awk tr grep id basename cat; do
        ln -s "$(command -v "$tool")" "$case_dir/bin/$tool"
    done
    # Not root: sudo runs the command as it is.
    printf '#!%s\nexec "$@"\n' "$bash_path" >"$case_dir/bin/sudo"
    chmod +x "$case_dir/bin/sudo"
    for tool in "$@"; do
        stand_in "$tool"
    done
}

# run_deps [ARGUMENT]: runs the script (or $script) with only the case's PATH; sets status,
# out, err and calls.
run_deps() {
    status=0
    env -i PATH="$case_dir/bin" HOME="$case_dir" "$bash_path" "${script:-$deps}" "$@" \
        >"$case_dir/out" 2>"$case_dir/err" || status=$?
    out=$(cat "$case_dir/out")
    err=$(cat "$case_dir/err")
    calls=$(cat "$case_dir/calls" 2>/dev/null || true)
}

no_shell_error() {
    if grep -E "command not found|No such file|syntax error|unbound variable" "$case_dir/err"; then
        fail "$1: a shell error"
    fi
}

dnf_build="install -y gcc-c++ make qt6-qtbase-devel qt6-qttools-devel qt6-linguist fontconfig-devel dejavu-sans-fonts dejavu-serif-fonts dejavu-sans-mono-fonts librsvg2-tools"

# No package manager the script knows: a clear message, what to install, a non-zero exit.
new_case none
run_deps test
no_shell_error "none"
expect_eq "none: exit status" 1 "$status"
grep -q "found none of apt-get, dnf, pacman or zypper" <<<"$err" || fail "none: no clear message: $err"
for package in qt6-base-dev libfontconfig-dev xvfb weston; do
    grep -qx "  $package" <<<"$err" || fail "none: $package is not listed"
done
expect_eq "none: nothing on standard output" "" "$out"

# Fedora: dnf installs the Fedora names of what is missing (rpm knows cmake installed).
new_case fedora dnf rpm
echo cmake >"$case_dir/installed.txt"
run_deps
no_shell_error "fedora"
expect_eq "fedora: exit status" 0 "$status"
expect_eq "fedora: dnf call" "dnf $dnf_build" "$calls"

# Fedora with everything there: dnf is left alone.
new_case fedora-complete dnf rpm
tr ' ' '\n' <<<"cmake ${dnf_build#install -y }" >"$case_dir/installed.txt"
run_deps
expect_eq "fedora, all installed: exit status" 0 "$status"
expect_eq "fedora, all installed: no dnf call" "" "$calls"

# Arch: pacman with --needed, base-devel already there.
new_case arch pacman
echo base-devel >"$case_dir/installed.txt"
run_deps
no_shell_error "arch"
expect_eq "arch: exit status" 0 "$status"
expect_eq "arch: pacman call" "pacman -S --needed --noconfirm cmake qt6-base qt6-tools fontconfig ttf-dejavu librsvg" "$calls"

# openSUSE, with the test packages: the packages that openSUSE covers otherwise ("-") are left
# out, and the names of a row with several come one by one.
new_case opensuse zypper rpm
run_deps test
no_shell_error "opensuse"
expect_eq "opensuse: exit status" 0 "$status"
expect_eq "opensuse: zypper call" "zypper --non-interactive install --no-recommends gcc-c++ make cmake qt6-base-devel qt6-linguist-devel qt6-tools-linguist fontconfig-devel dejavu-fonts rsvg-convert qt6-base-private-devel xorg-x11-server-Xvfb xauth openbox xdotool xclip wmctrl xdpyinfo xev xprop xwininfo ImageMagick dbus-1 at-spi2-core python3-dbus-python libXtst-devel libXi-devel clang benchmark-devel desktop-file-utils AppStream weston xwayland qt6-wayland xorg-x11-server xf86-video-dummy xrandr orca speech-dispatcher glibc-i18ndata espeak-ng qt6-translations ccache" "$calls"

# Every package of every list has a whole row in the table.
for tool in dnf pacman zypper; do
    new_case "complete-$tool" "$tool"
    run_deps bench
    expect_eq "$tool, bench: exit status" 0 "$status"
    expect_eq "$tool, bench: every package has its names" "" "$err"
done

# README.md lists, for each system, what the script installs there for the tests.
readme="$(dirname "$deps")/../README.md"
readme_row() {
    awk -F' [|] ' -v first="| $1" '$1 == first { sub(/ *[|]$/, "", $2); print $2 }' "$readme" |
        paste -sd' '
}
for system in "Fedora:dnf rpm:dnf install -y" "Arch:pacman:pacman -S --needed --noconfirm" \
    "openSUSE:zypper rpm:zypper --non-interactive install --no-recommends"; do
    IFS=: read -r name tools command <<<"$system"
    # shellcheck disable=SC2086 # the stand-ins are a list of words
    new_case "readme-$name" $tools
    run_deps test
    expect_eq "README.md: the packages for $name" "$command $(readme_row "$name")" "$calls"
done
new_case readme-debian dpkg-query apt-get
run_deps test
expect_eq "README.md: the packages for Debian" \
    "apt-get install -y -qq --no-install-recommends $(readme_row "Debian, Ubuntu")" "$(tail -n 1 <<<"$calls")"

# A package that the table lacks is named, and the others are still installed.
new_case unknown dnf rpm
echo cmake >"$case_dir/installed.txt"
script="$case_dir/deps.sh"
sed 's/^build_packages=(/build_packages=(libunknown-dev /' "$deps" >"$script"
run_deps
unset script
expect_eq "unknown: exit status" 0 "$status"
expect_eq "unknown: the package is named" \
    "deps.sh: no name known here for Debian's libunknown-dev; install its equivalent yourself" "$err"
expect_eq "unknown: dnf call" "dnf $dnf_build" "$calls"

# Debian as before: only the missing packages, after an update; apt first where dnf is there too.
new_case debian dpkg-query apt-get dnf
printf '%s\n' build-essential qt6-base-dev qt6-tools-dev qt6-l10n-tools libfontconfig-dev \
    fonts-dejavu-core fonts-dejavu-extra librsvg2-bin >"$case_dir/installed.txt"
run_deps
no_shell_error "debian"
expect_eq "debian: exit status" 0 "$status"
expect_eq "debian: apt-get calls" \
    "$(printf 'apt-get update -qq\napt-get install -y -qq --no-install-recommends cmake')" "$calls"
echo cmake >>"$case_dir/installed.txt"
rm -f "$case_dir/calls"
run_deps
expect_eq "debian, all installed: exit status" 0 "$status"
expect_eq "debian, all installed: apt is left alone" "" "$calls"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "all passed"
