# What the tests need beyond the build packages: Qt Test, Qt's private Gui headers (a widget
# test switches the platform's accessibility on through them) and the X11 development files
# of tapdriver. Sets RITMOVA_MISSING_FOR_TESTS to the missing ones, each with its Debian
# package; empty when everything is there.
set(RITMOVA_MISSING_FOR_TESTS)

# Qt 6.9 and later load a private module only when it is asked for by name; before, Qt6Gui
# defines Qt6::GuiPrivate itself and no package of that name exists, so it is optional here.
find_package(Qt6 QUIET OPTIONAL_COMPONENTS Test GuiPrivate)
if(NOT TARGET Qt6::Test)
    list(APPEND RITMOVA_MISSING_FOR_TESTS "Qt Test (Debian: qt6-base-dev)")
endif()

# Up to Qt 6.8 the target exists whether or not the private headers are installed, and 6.8
# names its folders through generator expressions that configuration cannot read, so one
# private header is compiled against the target instead.
if(TARGET Qt6::GuiPrivate)
    include(CheckIncludeFileCXX)
    set(CMAKE_REQUIRED_LIBRARIES Qt6::GuiPrivate)
    check_include_file_cxx(QtGui/private/qguiapplication_p.h RITMOVA_HAVE_QT_GUI_PRIVATE)
    unset(CMAKE_REQUIRED_LIBRARIES)
endif()
if(NOT RITMOVA_HAVE_QT_GUI_PRIVATE)
    list(APPEND RITMOVA_MISSING_FOR_TESTS "Qt's private Gui headers (Debian: qt6-base-private-dev)")
    # Looked for again at the next configuration, once the package may be there.
    unset(RITMOVA_HAVE_QT_GUI_PRIVATE CACHE)
endif()

find_package(X11 QUIET)
if(NOT X11_FOUND OR NOT TARGET X11::Xtst OR NOT TARGET X11::Xi)
    list(APPEND RITMOVA_MISSING_FOR_TESTS
         "X11 with XTest and XInput (Debian: libxtst-dev, libxi-dev)")
endif()
