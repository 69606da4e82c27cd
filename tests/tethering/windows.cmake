# The Mobile Hotspot backend's tests in the Windows build; the generic identifiers are hashed with the
# system's own SHA-1 (bcrypt).
pondwick_add_windows_test(tethering_tests
    SOURCES ${t}/tethering/InterfaceIdTest.cpp ${t}/tethering/Sha1.cpp
    LIBS pondwick_platform bcrypt)
