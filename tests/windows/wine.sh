# The Windows end-to-end scripts' common ground, sourced after tests/e2e/lib.sh: the stage's
# Wine prefix, quiet, with only what the zip carries on the path, and the zip unpacked.

# wine_prepare: fails unless WINEPREFIX names a Wine prefix; Wine without its debug output, its
# Mono and Gecko installers, or any DLL folder of the build.
wine_prepare() {
    e2e_require wine wineserver unzip
    [ -e "${WINEPREFIX:-/nonexistent}/system.reg" ] || e2e_fail "WINEPREFIX names no Wine prefix"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset WINEPATH
}

# wine_unpack ZIP DIR: unzips ZIP into DIR and sets folder (the program's folder) and launcher
# (a script that starts its ritmova.exe under Wine, for e2e_launch).
wine_unpack() {
    mkdir -p "$2"
    unzip -q "$1" -d "$2"
    folder=$(find "$2" -mindepth 1 -maxdepth 1 -type d)
    [ -e "$folder/ritmova.exe" ] || e2e_fail "no ritmova.exe in the zip's folder"
    launcher="$E2E_TMP/ritmova-under-wine"
    printf '#!/bin/sh\nexec wine "%s"\n' "$folder/ritmova.exe" >"$launcher"
    chmod +x "$launcher"
}
