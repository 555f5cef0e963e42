# SPDX-License-Identifier: GPL-3.0-or-later
# suite_install_desktop_program(<target> <desktop entry> <icon.svg>)
# Installs a program with its desktop entry and its icon. The icon goes into the hicolor theme as
# zorvalinex-<name of the svg>, so that it cannot clash with another package's "scanner" or "dravon".
# Only the scalable size: PNG sizes would need an SVG renderer at build time, which Qt's base modules lack.
function(suite_install_desktop_program target entry icon)
    get_filename_component(icon_stem ${icon} NAME_WE)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME zorvalinex-${icon_stem}.svg)
    # The entries are checked by the tests (tests/desktop/).
    set_property(GLOBAL APPEND PROPERTY SUITE_DESKTOP_ENTRIES ${CMAKE_CURRENT_SOURCE_DIR}/${entry})
endfunction()
