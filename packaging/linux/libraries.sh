# shellcheck shell=bash disable=SC2034 # the lists are for the files that source this
# Which libraries the portable Linux package carries and which it leaves to the user's system.
# Sourced by packaging/linux/package.sh, which bundles by these lists, and by the package's
# end-to-end test, which checks an unpacked package against them.
#
# The rule: a library stays on the system when it must match the system it runs on (the C
# library, the graphics driver's, the X connection's and the font configuration's), and so does
# whatever those libraries themselves link, since it is present wherever they are. Everything
# else the program and its plugins load is bundled, so a desktop without Qt runs it as it is.

# Left to the system, one group a line, with why.
# The C library and its loader belong to the system itself; they set the oldest system it runs on.
system_libraries=(ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libmvec.so.1 libpthread.so.0 libdl.so.2
                  librt.so.1 libresolv.so.2)
# The oldest glibc every file of the package runs on: Ubuntu 22.04 LTS's, also Linux Mint 21's.
glibc_oldest=2.35
# The C++ and GCC runtime: the system's graphics driver, loaded into the same process, links them
# as well and needs the system's copy, which is never older than the C library's era.
system_libraries+=(libstdc++.so.6 libgcc_s.so.1)
# The newest versions of their interfaces that Ubuntu 22.04's copies (of GCC 12) define.
glibcxx_oldest=3.4.30
cxxabi_oldest=1.3.13
gcc_oldest=12.0.0
# OpenGL and EGL (glvnd) hand every call to the system's graphics driver and must match it.
system_libraries+=(libGL.so.1 libEGL.so.1 libGLX.so.0 libGLdispatch.so.0)
# The X client core that every X desktop (and its graphics driver) has, with what it links.
system_libraries+=(libX11.so.6 libX11-xcb.so.1 libxcb.so.1 libXau.so.6 libXdmcp.so.6 libbsd.so.0
                   libmd.so.0)
# Fonts: fontconfig reads the system's configuration and cache, whose format follows the
# system's version; freetype is what it links, and these are what both link.
system_libraries+=(libfontconfig.so.1 libfreetype.so.6 libexpat.so.1 libz.so.1 libpng16.so.16
                   libbrotlidec.so.1 libbrotlicommon.so.1 libbz2.so.1.0)

# Bundled, one group a line, with why; shell patterns of sonames. A library found in neither
# list stops the packaging, so that a new dependency is decided here and not by accident.
bundled_libraries=()
# Qt itself: what the program is written with; a desktop without Qt has none of it.
bundled_libraries+=('libQt6*.so.6')
# ICU, Qt Core's Unicode tables: versioned by soname, so the system's is seldom the same one.
bundled_libraries+=('libicu*.so.[0-9]*')
# Small libraries Qt Core and Gui link that few desktops have: number conversion, regular
# expressions, Markdown, BLAKE2 hashing with its OpenMP runtime, zstd compression.
bundled_libraries+=(libdouble-conversion.so.3 libpcre2-16.so.0 libmd4c.so.0 libb2.so.1 libgomp.so.1
                    libzstd.so.1)
# glvnd's OpenGL entry points without GLX or EGL, which Qt Gui links: a separate package
# (Debian's libopengl0) that a desktop lacks when nothing else of it links them. It holds no
# driver, only the dispatch to libGLdispatch, which the system's libGL and libEGL bring.
bundled_libraries+=(libOpenGL.so.0)
# Text shaping, Qt Gui's own use (the system's freetype does not link them).
bundled_libraries+=(libharfbuzz.so.0 libgraphite2.so.3)
# GLib, the event loop Qt Core runs on here, with its regular expressions.
bundled_libraries+=(libglib-2.0.so.0 libpcre2-8.so.0)
# The X platform plugin's helpers beyond the X core: xcb's extensions and utilities, the
# keyboard maps, session management. Desktops without Qt often lack some of them.
bundled_libraries+=('libxcb-*.so.[0-9]*' libxkbcommon.so.0 libxkbcommon-x11.so.0 libSM.so.6 libICE.so.6
                    libuuid.so.1)
# D-Bus, which carries the accessibility tree to screen readers, with what Debian's links.
bundled_libraries+=(libdbus-1.so.3 libsystemd.so.0 libgcrypt.so.20 libgpg-error.so.0 liblz4.so.1
                    liblzma.so.5 libcap.so.2)
# The Wayland platform plugin's client libraries.
bundled_libraries+=(libwayland-client.so.0 libwayland-cursor.so.0 libffi.so.8)

# The Qt plugins, under Qt's plugin folder. The program runs on X11 first (through XWayland on
# a Wayland desktop); the Wayland plugin, with its shell and its window frames, keeps it running
# on a Wayland desktop that has no XWayland. Widgets draw in software, so no OpenGL integration;
# nothing is typed, so no input method plugins; no images are read, so no image formats.
bundled_plugins=(platforms/libqxcb.so
                 platforms/libqwayland-generic.so
                 wayland-shell-integration/libxdg-shell.so
                 wayland-decoration-client/libbradient.so)

# library_is LIST SONAME: whether SONAME matches a name or pattern of the named array.
library_is() {
    local -n list=$1
    local pattern
    for pattern in "${list[@]}"; do
        # shellcheck disable=SC2053 # the entries are patterns
        [[ $2 == $pattern ]] && return 0
    done
    return 1
}
