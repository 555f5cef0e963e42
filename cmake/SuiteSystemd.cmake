# SPDX-License-Identifier: GPL-3.0-or-later
# The systemd user units of the scheduled download (packaging/systemd/), installed disabled. Their ExecStart names
# Dravon by its full path, which is known only when installing: `cmake --install build --prefix ~/.local` and the
# package (cpack installs with DESTDIR and the prefix /usr, CPACK_SET_DESTDIR) each get their own. So the units are
# written at install time by cmake/InstallUserUnits.cmake, into the folder the user manager searches for that
# prefix: <prefix>/lib/systemd/user for /usr and /usr/local, <prefix>/share/systemd/user otherwise (for ~/.local,
# $XDG_DATA_HOME/systemd/user).
set(SUITE_USER_UNITS
    ${PROJECT_SOURCE_DIR}/packaging/systemd/zorvalinex-download.service.in
    ${PROJECT_SOURCE_DIR}/packaging/systemd/zorvalinex-download@.service.in
    ${PROJECT_SOURCE_DIR}/packaging/systemd/zorvalinex-download.timer)
install(CODE "
set(SUITE_USER_UNITS \"${SUITE_USER_UNITS}\")
set(SUITE_UNITS_WORK_DIR \"${PROJECT_BINARY_DIR}/user-units\")
set(SUITE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(SUITE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallUserUnits.cmake\")")
