# SPDX-License-Identifier: GPL-3.0-or-later
# What a Debian system expects of an installed program besides the program: manual pages (packaging/man/), AppStream
# metadata for the software centres (packaging/metainfo/), the Debian changelog and lintian's overrides
# (packaging/), and the systemd user units of the scheduled download (cmake/SuiteSystemd.cmake). Manual pages and the
# changelog are compressed as Debian wants them, with gzip -9n (no name or time stamp, so the same bytes each build).

# The release's date, for the manual pages and the AppStream release; the version is the project's.
set(SUITE_RELEASE_DATE 2026-12-13)
set(SUITE_MAN_DATE ${SUITE_RELEASE_DATE})

# The changelog's newest entry must be this version: lintian and dpkg read the version from it.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${SUITE_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the newest entry is not ${SUITE_PACKAGE_NAME} (${PROJECT_VERSION})")
endif()

find_program(SUITE_GZIP gzip REQUIRED)
set(suite_package_dir ${PROJECT_BINARY_DIR}/packaging)

# suite_gzip(<input> <output>): output is input compressed, at build time.
function(suite_gzip input output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${SUITE_GZIP} -9nc ${input} > ${output}
        DEPENDS ${input} VERBATIM)
endfunction()

set(SUITE_MAN_PROGRAMS Dravon Kestrum TK4-MX zorvalinex-ports zorvalinex-check scanner-sim)
set(compressed)
foreach(program IN LISTS SUITE_MAN_PROGRAMS)
    configure_file(packaging/man/${program}.1.in ${suite_package_dir}/man/${program}.1 @ONLY)
    suite_gzip(${suite_package_dir}/man/${program}.1 ${suite_package_dir}/man/${program}.1.gz)
    list(APPEND compressed ${suite_package_dir}/man/${program}.1.gz)
endforeach()
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

suite_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${suite_package_dir}/changelog.gz)
list(APPEND compressed ${suite_package_dir}/changelog.gz)
install(FILES ${suite_package_dir}/changelog.gz DESTINATION ${SUITE_DOC_DIR})
add_custom_target(suite_package_files ALL DEPENDS ${compressed})

set(SUITE_METAINFO_IDS org.zorvalinex.Dravon org.zorvalinex.Kestrum org.zorvalinex.TK4MX org.zorvalinex.ScannerPorts)
set(SUITE_METAINFO_FILES)
foreach(id IN LISTS SUITE_METAINFO_IDS)
    configure_file(packaging/metainfo/${id}.metainfo.xml.in ${suite_package_dir}/metainfo/${id}.metainfo.xml @ONLY)
    list(APPEND SUITE_METAINFO_FILES ${suite_package_dir}/metainfo/${id}.metainfo.xml)
endforeach()
install(FILES ${SUITE_METAINFO_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# lintian reads a package's overrides from here; each says why the tag does not fit. Installed only when it holds one.
# The homepage override is for AppStream 1.0 and later: an older appstreamcli (Debian 12's 0.16) passes the files,
# and lintian would call the override unused.
file(READ packaging/lintian-overrides lintian_overrides)
find_program(SUITE_APPSTREAMCLI_FOR_LINTIAN appstreamcli)
if(SUITE_APPSTREAMCLI_FOR_LINTIAN)
    execute_process(COMMAND ${SUITE_APPSTREAMCLI_FOR_LINTIAN} --version OUTPUT_VARIABLE appstream_version
                    ERROR_QUIET RESULT_VARIABLE appstream_status)
    if(appstream_status EQUAL 0 AND appstream_version MATCHES "([0-9]+)\\.[0-9]+")
        if(CMAKE_MATCH_1 LESS 1)
            string(REGEX REPLACE "\n[^#\n][^\n]*appstream-metadata-validation-failed[^\n]*" ""
                   lintian_overrides "${lintian_overrides}")
        endif()
    endif()
endif()
file(CONFIGURE OUTPUT ${suite_package_dir}/lintian-overrides CONTENT "${lintian_overrides}" @ONLY)
string(REGEX MATCH "(^|\n)[^#\n]" lintian_override_lines "${lintian_overrides}")
if(lintian_override_lines)
    install(FILES ${suite_package_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${SUITE_PACKAGE_NAME})
endif()

include(cmake/SuiteSystemd.cmake)
