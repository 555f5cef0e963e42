# SPDX-License-Identifier: GPL-3.0-or-later
# cpack -G DEB: one Debian package with everything cmake --install puts down, for /usr.
# Building it needs dpkg-dev (dpkg-shlibdeps works out the library dependencies) and file.
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Zorvalinex")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Programs for Bluetooth SPP barcode scanners")
# Lines under 80 columns for apt; no semicolons, which CMake would read as list separators.
set(CPACK_PACKAGE_DESCRIPTION "Dravon downloads the scans stored on a scanner into an output file laid
out as the configuration file kovwiz.cfg describes. Kestrum is the wizard
that writes kovwiz.cfg. TK4-MX drives a scanner by hand: commands, live
scans, memory download. zorvalinex-ports (Scanner ports) gives a paired
Bluetooth scanner the COM number the programs open, without root.
zorvalinex-check tells in plain words what on the machine stands between
Dravon and a download. scanner-sim plays a scanner on a pseudo-terminal
or a socket, for trying the programs without hardware.")
set(CPACK_PACKAGE_CONTACT "Zorvalinex suite maintainers <maintainers@zorvalinex.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Install with DESTDIR and the prefix /usr, rather than with the staging folder as the prefix: the systemd user units
# are written at install time with Dravon's path in them (cmake/SuiteSystemd.cmake), which must be /usr/bin/Dravon.
set(CPACK_SET_DESTDIR ON)
# Stripped as dh_strip strips them.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStrip.cmake)

# The package is built for the release it is built on: dpkg-shlibdeps takes that release's libraries (Debian 12's
# libzxing2, Debian 13's libzxing3), so its version names the release, as Debian's own backports do ("5.0+deb13"), and
# a package of one release is never taken for the other's. The release is read from the build machine's os-release.
set(suite_release_tag "")
foreach(os_release /etc/os-release /usr/lib/os-release)
    if(EXISTS ${os_release})
        file(STRINGS ${os_release} os_id REGEX "^ID=")
        file(STRINGS ${os_release} os_version REGEX "^VERSION_ID=")
        string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
        string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version "${os_version}")
        if(os_id STREQUAL "debian" AND os_version MATCHES "^[0-9]+$")
            set(suite_release_tag "+deb${os_version}")
        elseif(os_id MATCHES "^[a-z0-9]+$" AND os_version MATCHES "^[0-9.]+$")
            set(suite_release_tag "+${os_id}${os_version}")
        endif()
        break()
    endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION}${suite_release_tag})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugin at run time, which dpkg-shlibdeps cannot see in the binaries. The X11 one (also used
# under XWayland) comes with libqt6gui6, which it does see; qt6-qpa-plugins holds only VNC and is not needed. The
# Wayland one is a package of its own: without it the programs still run, through XWayland, so it is recommended.
# So is bluez: the usual path to a scanner is bluetoothd (the programs ask it for the link over D-Bus; rfcomm, for a
# port bound by hand, is in it too); without it only USB cradles work. Nothing that the programs do not use.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bluez, qt6-wayland")

include(CPack)
