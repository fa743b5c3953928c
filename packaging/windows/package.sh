#!/usr/bin/env bash
# Makes the portable Windows download: dist/ritmova-<version>-windows-x64.zip and its .sha256.
# The zip holds one folder: ritmova.exe, the Qt DLLs and plugins it loads, MinGW's runtime DLLs,
# the licences and README.txt. ritmova.exe is a release build of its own, in
# build-windows-package unless RITMOVA_PACKAGE_BUILD_DIR names another folder. There is no
# windeployqt in a cross build: the DLLs are found by reading the import tables of the
# executable and of everything copied, until nothing is missing. The same commit gives the same
# zip, byte for byte (scripts/test-windows checks it): every time in it is the commit's.
set -euo pipefail
# It compiles through the compile cache only when the caller set one up (scripts/compile-cache.sh);
# the rebuild check's second build never does, so that it compares against a compile from nothing.
cd "$(dirname "$0")/../.."
say() { echo "package windows: $*" >&2; }
die() {
    say "$*"
    exit 1
}

# The cross compilers, the icon's tools and Qt for Windows: the Windows stage's build installs
# and makes whatever of them is missing.
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v rsvg-convert >/dev/null ||
    ! command -v zip >/dev/null || ! scripts/qt-windows --prefix >/dev/null 2>&1; then
    scripts/test-windows build
fi
qt=$(scripts/qt-windows --prefix)

# The commit's time stands for every time the build would write: rcc's resources (the
# translations made at build time carry the build's time otherwise), the time stamp in the
# header of every executable and DLL (strip writes SOURCE_DATE_EPOCH there, else the time it
# runs) and the zip's entries.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
export SOURCE_DATE_EPOCH=$epoch
build=${RITMOVA_PACKAGE_BUILD_DIR:-build-windows-package}
# A build folder made with another commit's time starts anew: nothing makes rcc run again when
# only the time it is given changes.
if [ -e "$build" ] && [ "$(cat "$build/.source-date-epoch" 2>/dev/null)" != "$epoch" ]; then
    rm -rf "$build"
fi
mkdir -p "$build"
echo "$epoch" >"$build/.source-date-epoch"
# A build folder made against another Qt for Windows starts anew: CMake keeps the Qt it found.
if [ -e "$build/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_FIND_ROOT_PATH:UNINITIALIZED=$qt" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/packaging/windows/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DRITMOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target ritmova -j"$(nproc)"
# Named by the version's first three parts, as the Linux download is.
version=$(sed -n 's/^project(ritmova VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || die "no version in CMakeLists.txt"
name="ritmova-$version-windows-x64"
mkdir -p dist
staging=$(mktemp -d dist/.windows.XXXXXX)
trap 'rm -rf "$staging"' EXIT
folder="$staging/$name"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/licenses/qt" "$folder/licenses/mingw-w64"

strip=x86_64-w64-mingw32-strip
objdump=x86_64-w64-mingw32-objdump
cp "$build/ritmova.exe" "$folder/"
# The windows platform plugin draws the window; the Vista style gives it the native look.
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"

# Qt's own Russian texts (the help text's context menu), loaded under ru_RU from translations/:
# the cross-built Qt has no translations, and a .qm file of the same Qt release is the same file
# on every system (Debian: qt6-translations-l10n).
qtbase_ru=/usr/share/qt6/translations/qtbase_ru.qm
[ -f "$qtbase_ru" ] || die "no $qtbase_ru (Debian: qt6-translations-l10n)"
install -D -m 0644 "$qtbase_ru" "$folder/translations/qtbase_ru.qm"

# Where the DLLs come from: Qt's bin folder, then MinGW's runtime and threads.
search=("$qt/bin"
        "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
        "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
imports() { "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$folder/ritmova.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ -e "$folder/$dll" ] && continue
        for dir in "${search[@]}"; do
            if [ -e "$dir/$dll" ]; then
                cp "$dir/$dll" "$folder/"
                pending+=("$folder/$dll")
                break
            fi
        done
        # What is not found here is Windows's own (KERNEL32.dll, USER32.dll, ...).
    done < <(imports "$file")
done
find "$folder" -name '*.exe' -o -name '*.dll' | while read -r binary; do "$strip" "$binary"; done
for needed in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    [ -e "$folder/$needed" ] || die "$needed was not found"
done

# Text files with Windows line ends, for Notepad.
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
crlf LICENSE "$folder/LICENSE.txt"
sed "s/@VERSION@/$version/" packaging/windows/README.txt > "$staging/README.txt"
crlf "$staging/README.txt" "$folder/README.txt"
for licence in "$qt"/licenses/*.txt; do
    crlf "$licence" "$folder/licenses/qt/$(basename "$licence")"
done
crlf /usr/share/doc/mingw-w64-common/copyright "$folder/licenses/mingw-w64/copyright.txt"
crlf /usr/share/doc/gcc-mingw-w64-base/copyright "$folder/licenses/mingw-w64/gcc-copyright.txt"

# The same files give the same zip: fixed modes (the umask and the sources' own would differ),
# fixed times, fixed order, no extra attributes (owners, extended times).
find "$folder" -type d -exec chmod 0755 {} +
find "$folder" -type f -exec chmod 0644 {} +
find "$folder" -type f \( -name '*.exe' -o -name '*.dll' \) -exec chmod 0755 {} +
find "$folder" -exec touch -h -d "@$epoch" {} +
rm -f "dist/$name.zip" "dist/$name.zip.sha256"
(cd "$staging" && find "$name" -print | LC_ALL=C sort | zip -q -X -9 "../$name.zip" -@)
(cd dist && sha256sum "$name.zip" > "$name.zip.sha256")
say "dist/$name.zip: $(du -k "dist/$name.zip" | cut -f1) KiB, $(find "$folder" -type f | wc -l) files, $(du -sk "$folder" | cut -f1) KiB unpacked"
