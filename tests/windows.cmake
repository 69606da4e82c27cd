# The tests the Windows build runs (under Wine on the development machine). Each binary names its sources in
# the area folders, so one source serves both builds.
set(t ${CMAKE_CURRENT_SOURCE_DIR})

pondwick_add_test(core_tests SOURCES ${t}/core/RefObjectTest.cpp ${t}/core/RefListTest.cpp LIBS pondwick_system)
pondwick_add_test(core_threaded_tests SOURCES ${t}/core/RefObjectThreadTest.cpp LIBS pondwick_system THREADED)
