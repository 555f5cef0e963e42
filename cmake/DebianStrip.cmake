# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it installed the package's files and before it packs them (CPACK_PRE_BUILD_SCRIPTS): strips the
# programs as Debian's dh_strip does, which also drops the compiler's .comment section, which nothing reads at run
# time (lintian: binary-has-unneeded-section). CMake's own stripping knows no such option.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
    message(FATAL_ERROR "DebianStrip.cmake: no programs in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "strip ${program}: ${result}")
    endif()
endforeach()
