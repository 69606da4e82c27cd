# The Debian package, made by CPack from the install rules: `cpack --config CPackConfig.cmake` in a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package does it all).
foreach(script postinst prerm postrm)
    configure_file(debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script} @ONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pondwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pondwick developers")
set(CPACK_PACKAGE_CONTACT "Pondwick developers <pondwick@pondwick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wi-Fi hotspot with a window (Brisleaf)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# What CPack's strip leaves: the compiler's notes, as Debian's own packaging removes them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/StripNotes.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/deb)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The first line of the control file's description is the summary above.
set(CPACK_PACKAGE_DESCRIPTION "Brisleaf turns this computer into a Wi-Fi hotspot. In one window you pick a
network name, a key and a client limit, start and stop the hotspot, share
one of the computer's Internet connections with it, and watch the devices
that join, each with its MAC address, IP address and host name.
.
On a computer whose wireless adapter can be an access point, the system
service pondwick-hostd runs the hotspot with hostapd, hands out addresses
with dnsmasq and shares the connection through one nftables table of its
own; members of the group netdev may use it. Without such an adapter,
pondwick --simulated runs the window against a simulated machine, driven
with pondwick-sim.")
# Libraries from dpkg-shlibdeps; adduser for the group.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
# The window and the simulated machine work without them, and the service names the one it misses; a real
# hotspot with sharing needs all three, so APT installs them by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hostapd, dnsmasq-base, nftables")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PONDWICK_STRIP ${CMAKE_STRIP})

include(CPack)
