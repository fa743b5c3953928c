# Sourced by the test scripts: their compiles go through ccache, whose cache lives outside any
# clone (/var/cache/ritmova/ccache; RITMOVA_CCACHE_DIR moves it), so that a run with the cache
# present compiles only what changed. Every CMake configuration started from here on takes it up
# (CMake reads CMAKE_<LANG>_COMPILER_LAUNCHER from the environment when it configures a new build
# folder). The downloads' builds leave it out (packaging/*/package.sh): a second build that must
# give the same bytes has to compile anew. Paths are taken relative to the clone and the build
# folder is left out of the hash, so that another clone (each CI run makes a fresh one) finds the
# compiles of the last. Without ccache, or without a cache folder it may write, compiles go on
# uncached.
compile_cache=${RITMOVA_CCACHE_DIR:-/var/cache/ritmova/ccache}
if command -v ccache >/dev/null && mkdir -p "$compile_cache" 2>/dev/null && [ -w "$compile_cache" ]; then
    export CCACHE_DIR=$compile_cache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
unset compile_cache
