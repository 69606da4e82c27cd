# The tests the Windows build runs (under Wine on the development machine). Each binary names its sources in
# the area folders, so one source serves both builds. One test a binary: each start of a program under the
# emulator costs about a second, which one start per test case would pay hundreds of times.
#
# Not built here: the tests of the platform layer's POSIX implementation (pipes, spawn, sockets, the code
# page, clock and debug-output hooks), the simulated service's process and socket protocol, the console tools,
# and every test that arms a failure of a platform call (FailCall) or a conversion hook: on Windows those
# calls are the system's own and cannot be made to fail.
set(t ${CMAKE_CURRENT_SOURCE_DIR})

# pondwick_add_windows_test(NAME SOURCES ... LIBS ... [EXCLUDE gtest-pattern])
function(pondwick_add_windows_test name)
    cmake_parse_arguments(T "" "EXCLUDE" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${t} ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE -include ${t}/windows/posix_compat.h)
    set(filter)
    if(T_EXCLUDE)
        set(filter --gtest_filter=-${T_EXCLUDE})
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 ${filter})
    # The simulated machine, in a folder of the build tree.
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 300
        ENVIRONMENT "PONDWICK_ENVIRONMENT=sim;PONDWICK_SIM_DIR=${CMAKE_CURRENT_BINARY_DIR}/sim-${name}")
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sim-${name})
endfunction()

# Private folders and the environment that keeps the machine's own settings out, as on Linux.
add_library(pondwick_windows_test_support STATIC ${t}/support/TestEnvironment.cpp)
target_include_directories(pondwick_windows_test_support PUBLIC ${t} ${PROJECT_SOURCE_DIR})
target_compile_options(pondwick_windows_test_support PRIVATE -include ${t}/windows/posix_compat.h)
target_link_libraries(pondwick_windows_test_support PUBLIC pondwick_platform)

pondwick_add_windows_test(core_tests
    SOURCES ${t}/core/RefObjectTest.cpp ${t}/core/RefListTest.cpp ${t}/core/RefObjectThreadTest.cpp
    LIBS pondwick_system)

pondwick_add_windows_test(wlan_tests
    SOURCES ${t}/wlan/DispatchTest.cpp ${t}/wlan/NotificationThreadTest.cpp ${t}/wlan/RecordLayoutTest.cpp
        ${t}/wlan/AnsiTextTest.cpp ${t}/wlan/DefaultKeyTest.cpp
    LIBS pondwick_system pondwick_sim_wlan pondwick_windows_test_support
    EXCLUDE HostedNetworkTest.ADeliveryThreadThatCannotStartFailsTheRegistration)
pondwick_add_windows_test(wlan_out_of_memory_tests SOURCES ${t}/wlan/OutOfMemoryTest.cpp
    LIBS pondwick_system pondwick_sim_wlan pondwick_windows_test_support)

pondwick_add_windows_test(clients_tests
    SOURCES ${t}/devices/ArpTableTest.cpp ${t}/windows/RunConsoleCommandTest.cpp
    LIBS pondwick_system)
# The child the runner's tests start by its full path, and plant as a system tool's namesake; beside them.
add_executable(pondwick_console_child ${t}/windows/ConsoleChild.cpp)
add_dependencies(clients_tests pondwick_console_child)

add_library(pondwick_windows_sharing_test_support STATIC ${t}/sharing/SimMachine.cpp ${t}/ics/IcsTestFixture.cpp)
target_include_directories(pondwick_windows_sharing_test_support PUBLIC ${t}/sharing ${t}/ics ${PROJECT_SOURCE_DIR})
target_compile_options(pondwick_windows_sharing_test_support PRIVATE -include ${t}/windows/posix_compat.h)
target_link_libraries(pondwick_windows_sharing_test_support PUBLIC pondwick_system pondwick_windows_test_support GTest::gtest)
pondwick_add_windows_test(ics_tests SOURCES ${t}/ics/IcsControllerTest.cpp
    LIBS pondwick_windows_sharing_test_support)
pondwick_add_windows_test(ics_sharing_thread_tests SOURCES ${t}/ics/SharingThreadTest.cpp
    LIBS pondwick_windows_sharing_test_support)

pondwick_add_windows_test(version_query_tests SOURCES ${t}/windows/VersionQueryTest.cpp
    LIBS pondwick_platform pondwick_sim_common pondwick_windows_test_support)
include(${t}/tethering/windows.cmake)

# The tray icon's edge over the system's notification area, driven through its own hidden window.
if(PONDWICK_WITH_UI)
    pondwick_add_windows_test(tray_tests SOURCES ${t}/tray/TrayIconTest.cpp ${t}/tray/WindowsTrayTest.cpp
        LIBS pondwick_notify pondwick_tray_testing pondwick_ui_testing)
endif()
