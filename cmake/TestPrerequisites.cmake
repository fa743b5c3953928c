# What the tests need beyond the build packages: Qt Test and Qt's private Gui headers (the
# widget tests that listen to accessibility updates switch the platform's accessibility on
# through them; tests/support's test_accessibility hands them on, and nothing else looks for
# them again). Sets RITMOVA_MISSING_FOR_TESTS to the missing ones, each with its Debian
# package; empty when both are there. (Without the X11 development files only tapdriver and
# the timing tests are left out, and tools/tapdriver says so: the other tests do not need them;
# scripts/test-in-root notices a test left out in a root.)
set(RITMOVA_MISSING_FOR_TESTS)

# Qt 6.9 and later load a private module only when it is asked for by name; before, Qt6Gui
# defines Qt6::GuiPrivate itself and no package of that name exists, so it is optional here.
# Only the tests use it, and they are built with the Qt they run with: Qt's warning that a
# private module ties the build to one Qt version is left out.
set(QT_NO_PRIVATE_MODULE_WARNING ON)
find_package(Qt6 QUIET OPTIONAL_COMPONENTS Test GuiPrivate)
if(NOT TARGET Qt6::Test)
    list(APPEND RITMOVA_MISSING_FOR_TESTS "Qt Test (Debian: qt6-base-dev)")
endif()

# Up to Qt 6.8 the target exists whether or not the private headers are installed, and 6.8
# names its folders through generator expressions that configuration cannot read. So the
# headers are looked for where Qt keeps them (QtGui/<version>/QtGui/private beside the public
# ones; a check compiled against a target naming missing folders would stop the
# configuration), and one of them is then compiled against the target.
get_target_property(ritmova_gui_dirs Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)
list(TRANSFORM ritmova_gui_dirs APPEND "/${Qt6Gui_VERSION}")
find_path(RITMOVA_QT_GUI_PRIVATE_DIR QtGui/private/qguiapplication_p.h
          PATHS ${ritmova_gui_dirs} NO_DEFAULT_PATH)
if(TARGET Qt6::GuiPrivate AND RITMOVA_QT_GUI_PRIVATE_DIR)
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
