# SPDX-License-Identifier: GPL-3.0-or-later
# What a user of the installed suite reads, under <prefix>/share/doc/<package>/ (the package's name, as Debian lays
# out /usr/share/doc, not the CMake project's): the licence in Debian's machine-readable form, the guide with the
# pictures it shows, the reference and the example files the guide and zorvalinex-check point to.
set(SUITE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SUITE_PACKAGE_NAME})

install(FILES packaging/copyright docs/guide.md docs/reference.md DESTINATION ${SUITE_DOC_DIR})
install(DIRECTORY docs/examples/ DESTINATION ${SUITE_DOC_DIR}/examples)
install(DIRECTORY docs/screenshots/ DESTINATION ${SUITE_DOC_DIR}/screenshots FILES_MATCHING PATTERN "*.png")
