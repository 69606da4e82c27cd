# The Mobile Hotspot backend's tests in the Windows build; the generic identifiers are hashed with the
# system's own SHA-1 (bcrypt).
pondwick_add_windows_test(tethering_tests
    SOURCES ${t}/tethering/InterfaceIdTest.cpp ${t}/tethering/RulesTest.cpp ${t}/tethering/Sha1.cpp
    LIBS pondwick_platform bcrypt)
# The Mobile Hotspot calls over the simulated tethering manager.
pondwick_add_windows_test(tethering_hotspot_tests
    SOURCES ${t}/tethering/windows/HotspotTest.cpp ${t}/tethering/windows/BackendTest.cpp
        ${t}/tethering/windows/ChoiceTest.cpp
        ${t}/tethering/windows/SimTethering.cpp
    LIBS pondwick_platform)
