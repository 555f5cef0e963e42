# SPDX-License-Identifier: GPL-3.0-or-later
# SUITE_FAST_BUILD: what makes a build of the whole suite take half the time, with the same result.
#  - Precompiled headers: the Qt and standard headers nearly every file includes are compiled once per build instead
#    of once per file. Two headers: suite_pch_core (Qt Core and the standard library) and suite_pch_windows (adds Qt
#    Gui and Qt Widgets), each with a host for libraries and one for programs (below). Once every target is defined, each of the suite's own targets reuses the host that
#    matches what it links: the windows' header for a target that reaches Qt Widgets, the core header for the rest,
#    so a widget-free library never sees a window header it did not include (its guard still stops those).
#  - Libraries compiled in batches of files (unity build).
#  - No moc step for a target that has nothing for moc, and no precompiled header for an empty moc file.
# A build with SUITE_FAST_BUILD=OFF compiles every file on its own, which shows an include that a file forgot (the
# precompiled header or an earlier file of its batch would cover for it). The batched build, for its part, is the one
# that finds a name two files of a library both define for themselves (in an anonymous namespace, or static): in one
# batch they clash.
option(SUITE_FAST_BUILD "Precompiled headers and batched compilation (OFF: every file on its own)" ON)
if(SUITE_FUZZ)
    # The fuzz build compiles only the fuzzers and their libraries, with clang: it checks those file by file.
    set(SUITE_FAST_BUILD OFF)
endif()

if(SUITE_FAST_BUILD)
    # A precompiled header must be made with its users' code-generation flags: GCC 14 refuses one made with -fPIC
    # for a file compiled with -fPIE (GCC 12 let it pass unchecked). With position-independent code on (the
    # hardened build), libraries are compiled with -fPIC and programs with -fPIE, so each header has two hosts: a
    # library for the libraries, and an object library given the programs' flag for the programs.
    foreach(host core windows)
        add_library(suite_pch_${host} STATIC ${PROJECT_SOURCE_DIR}/cmake/precompiled/host.cpp)
        add_library(suite_pch_${host}_program OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled/host.cpp)
        set_target_properties(suite_pch_${host}_program PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        if(CMAKE_POSITION_INDEPENDENT_CODE)
            target_compile_options(suite_pch_${host}_program PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
        endif()
        foreach(target suite_pch_${host} suite_pch_${host}_program)
            target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled/${host}.h)
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            # GCC refuses a precompiled header made with a macro the using file lacks, so the hosts get no module
            # macro but Qt Core's, which every user has: the windows' hosts take only the include folders of Qt Gui
            # and Qt Widgets.
            target_link_libraries(${target} PRIVATE suite_build_settings Qt6::Core)
            if(host STREQUAL "windows")
                target_include_directories(${target} SYSTEM PRIVATE
                    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
                    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
            endif()
        endforeach()
    endforeach()
endif()

# Whether target reaches Qt Widgets through what it links, directly or through the suite's libraries. A target with
# Qt Gui alone gets the core header: the windows' header would make it refer to Qt Widgets (the sanitizers' checks
# name the classes' type information), which it does not link.
function(suite_reaches_widgets target result)
    set(seen "")
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current MATCHES "^Qt6?::(Widgets|PrintSupport)$")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET ${current} OR current MATCHES "^Qt6?::")
            continue()
        endif()
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(libraries ${current} ${property})
            foreach(library IN LISTS libraries)
                # $<LINK_LIBRARY:WHOLE_ARCHIVE,x> and the like name x last.
                string(REGEX REPLACE "^\\$<[A-Z_]+:([A-Z_]+,)?([^>]+)>$" "\\2" library "${library}")
                string(REGEX REPLACE "::@.*$" "" library "${library}")
                if(library AND NOT library MATCHES "^\\$<")
                    list(APPEND pending ${library})
                endif()
            endforeach()
        endforeach()
    endwhile()
    set(${result} FALSE PARENT_SCOPE)
endfunction()

# Every C++ target of the suite below directory, except the hosts themselves.
function(suite_collect_targets directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        suite_collect_targets(${subdirectory} more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# What moc will find in target: "none" (no class of its sources or their headers needs moc), "sources" (only .cpp
# files, which include their own .moc), or "headers". AUTOMOC also reads the header beside each .cpp file. scanned:
# the suite's own files read to decide it.
function(suite_moc_inputs target result scanned)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(found none)
    set(read "")
    foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
        set(files ${path})
        if(path MATCHES "\\.cpp$")
            string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
            list(APPEND files ${header})
        endif()
        foreach(file IN LISTS files)
            if(NOT EXISTS ${file} OR NOT file MATCHES "\\.(cpp|h)$")
                continue()
            endif()
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${file} ours)
            if(ours)
                list(APPEND read ${file})
            endif()
            file(STRINGS ${file} macros REGEX "Q_(OBJECT|GADGET|NAMESPACE)")
            if(NOT macros)
                continue()
            endif()
            if(file MATCHES "\\.h$")
                set(${result} headers PARENT_SCOPE)
                set(${scanned} ${read} PARENT_SCOPE)
                return()
            endif()
            set(found sources)
        endforeach()
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
    set(${scanned} ${read} PARENT_SCOPE)
endfunction()

function(suite_speed_up_targets)
    suite_collect_targets(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
           OR target MATCHES "^suite_pch_")
            continue()
        endif()
        # Only the targets with the suite's flags: a precompiled header must be used with the flags it was made with.
        get_target_property(libraries ${target} LINK_LIBRARIES)
        list(FILTER libraries INCLUDE REGEX "^suite_build_settings(::@.*)?$")
        if(NOT libraries)
            continue()
        endif()
        # moc's own file of the target (mocs_compilation.cpp) is empty unless a header needs moc: without anything
        # for moc, no moc step at all; with only .cpp files (a test includes its own .moc), the empty file is
        # compiled without loading the precompiled header, which alone would take a second. Together a clean build
        # on two cores takes 13 % less time (530 s instead of 610 s). A target without moc must get it back as soon
        # as one of its files gains Q_OBJECT, or the build fails at linking: its files re-run CMake when they change
        # (about 2 s). A target with moc keeps it whatever its files become, so its files need not.
        suite_moc_inputs(${target} moc scanned)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc AND moc STREQUAL "none")
            set_target_properties(${target} PROPERTIES AUTOMOC OFF)
            set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
        elseif(automoc AND moc STREQUAL "sources")
            get_target_property(binary_folder ${target} BINARY_DIR)
            set_source_files_properties(${binary_folder}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        # A library's files are compiled a few at a time as one (each test is one file anyway): the headers and the
        # precompiled header are read once per batch instead of once per file.
        if(type STREQUAL "STATIC_LIBRARY")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        endif()
        suite_reaches_widgets(${target} widgets)
        set(host suite_pch_core)
        if(widgets)
            set(host suite_pch_windows)
        endif()
        if(type STREQUAL "EXECUTABLE")
            string(APPEND host _program)
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()

if(SUITE_FAST_BUILD)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL suite_speed_up_targets)
endif()
