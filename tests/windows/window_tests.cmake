# The window tests of the Windows build: the framework's and the main window's, against the system's own
# dialogs (hidden, driven by messages), and the real Pondwick.exe on a virtual display. Included by
# tests/CMakeLists.txt when the Windows build has its window.
set(t ${CMAKE_CURRENT_SOURCE_DIR})

# One test a binary, as the other Windows tests: each start of a program under the emulator costs about a
# second. The emulator's prefix needs a display driver: the null one, or a display.
function(pondwick_add_window_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS window TIMEOUT 300)
    target_include_directories(${name} PRIVATE ${t})
    # The system's headers write the message-box and style flags as long constants; the tests compare them
    # with the unsigned fields that carry them.
    target_compile_options(${name} PRIVATE -Wno-sign-compare)
endfunction()

pondwick_add_window_test(ui_tests SOURCES ${t}/ui/FrameworkTest.cpp ${t}/ui/ProbeDialog.cpp LIBS pondwick_ui_testing)
pondwick_add_window_test(ui_threaded_tests SOURCES ${t}/ui/PostedMessagesTest.cpp ${t}/ui/ProbeDialog.cpp
    LIBS pondwick_ui_testing)

# The main window against the system's own dialog, over a simulated machine as on Linux; message boxes
# answered and recorded by the same recorder. The activity log's tests are not built: they fix the clock and
# capture debug output through hooks the Windows build does not have (its log goes to the system's debugger).
add_library(pondwick_windows_test_support_window STATIC ${t}/support/BoxRecorder.cpp)
target_link_libraries(pondwick_windows_test_support_window PUBLIC pondwick_windows_test_support pondwick_ui_testing)
pondwick_add_windows_test(app_tests
    SOURCES ${t}/app/MainWindowTest.cpp ${t}/app/StartUpBoxesTest.cpp ${t}/app/CommonControlsTest.cpp ${t}/app/ResourcesTest.cpp ${t}/app/CommandLineTest.cpp
    LIBS pondwick_app pondwick_sim_wlan pondwick_windows_sharing_test_support pondwick_windows_test_support_window)
# As for the framework's window tests: the flags the tests compare are long constants in the system's headers.
target_compile_options(app_tests PRIVATE -Wno-sign-compare)
set_tests_properties(app_tests PROPERTIES LABELS window)
# The main window over the simulated tethering manager (the system's Mobile Hotspot).
pondwick_add_windows_test(tethering_window_tests
    SOURCES ${t}/tethering/windows/MobileHotspotWindowTest.cpp ${t}/tethering/windows/SimTethering.cpp
    LIBS pondwick_app pondwick_windows_test_support_window)
target_compile_options(tethering_window_tests PRIVATE -Wno-sign-compare)
set_tests_properties(tethering_window_tests PROPERTIES LABELS window)

# The real program and the probe that watches it.
add_executable(pondwick_smoke_probe ${t}/windows/SmokeProbe.cpp ${t}/windows/PngFile.cpp)
target_link_libraries(pondwick_smoke_probe PRIVATE pondwick_res gdi32 user32)
add_test(NAME app_smoke_windows
         COMMAND bash ${t}/windows/smoke.sh $<TARGET_FILE:pondwick> $<TARGET_FILE:pondwick_smoke_probe>
                 ${CMAKE_CURRENT_BINARY_DIR}/smoke-windows.png ${CMAKE_BINARY_DIR}/wine-smoke)
set_tests_properties(app_smoke_windows PROPERTIES LABELS "smoke" TIMEOUT 180)

# The compiled resources against the tables they were written from.
pondwick_add_window_test(resource_script_tests SOURCES ${t}/windows/ResourceScriptTest.cpp
    LIBS pondwick_ui_testing pondwick_res pondwick_rc version)

# The window thread's wait for a slow sharing call, against a window of the system's own.
pondwick_add_window_test(sharing_wait_tests SOURCES ${t}/windows/SharingWaitTest.cpp LIBS pondwick_ui pondwick_platform)
set_tests_properties(sharing_wait_tests PROPERTIES LABELS "window;threaded")
