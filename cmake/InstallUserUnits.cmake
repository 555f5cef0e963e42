# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (see cmake/SuiteSystemd.cmake): writes the user units for the prefix installed to.
# In: SUITE_USER_UNITS (templates; a name ending in .in has @DRAVON@ replaced), SUITE_UNITS_WORK_DIR, SUITE_BINDIR,
# SUITE_DATADIR, and CMake's CMAKE_INSTALL_PREFIX.
set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
    set(unit_dir "${prefix}/lib/systemd/user")
else()
    set(unit_dir "${prefix}/${SUITE_DATADIR}/systemd/user")
endif()
set(DRAVON "${prefix}/${SUITE_BINDIR}/Dravon")
# A folder of this installation's own: tests install the same build into several prefixes at once.
string(MD5 install_key "$ENV{DESTDIR}|${prefix}")
set(work_dir "${SUITE_UNITS_WORK_DIR}/${install_key}")
set(written)
foreach(template IN LISTS SUITE_USER_UNITS)
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    configure_file("${template}" "${work_dir}/${name}" @ONLY)
    list(APPEND written "${work_dir}/${name}")
endforeach()
file(INSTALL DESTINATION "${unit_dir}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     FILES ${written})
