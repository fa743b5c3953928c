# Qt Test compiles each test with its build folder's absolute path (QTEST_MAIN hands it to
# QTest::setMainSourcePath for QFINDTESTDATA, which no test here uses), so a test compiled in
# another clone or build folder never came from the compile cache (scripts/compile-cache.sh):
# every CI run compiled every test anew. A fixed build folder keeps the compile the same.
function(ritmova_cacheable_tests directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set_target_properties(${target} PROPERTIES QT_TESTCASE_BUILDDIR ".")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        ritmova_cacheable_tests("${subdirectory}")
    endforeach()
endfunction()
