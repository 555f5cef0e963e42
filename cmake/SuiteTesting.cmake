# SPDX-License-Identifier: GPL-3.0-or-later
# suite_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [LABELS <labels...>])
# Each test carries the label of its folder under tests/ (ctest -L download) and any LABELS given besides.
# One QtTest executable per unit, run offscreen and never against the user's own folders, the site-wide folders or
# the session and system buses (the bus addresses name sockets that are never made).
function(suite_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE suite_build_settings Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(labels ${folder} ${ARG_LABELS})
    set(test_home ${CMAKE_BINARY_DIR}/test-home/${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${labels}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${test_home};XDG_CONFIG_HOME=${test_home}/config;XDG_DATA_HOME=${test_home}/data;XDG_STATE_HOME=${test_home}/state;XDG_RUNTIME_DIR=${test_home}/runtime;XDG_CONFIG_DIRS=${test_home}/site-config;DBUS_SESSION_BUS_ADDRESS=unix:path=${test_home}/runtime/no-bus;DBUS_SYSTEM_BUS_ADDRESS=unix:path=${test_home}/runtime/no-system-bus;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    file(MAKE_DIRECTORY ${test_home}/runtime)
    file(CHMOD ${test_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
