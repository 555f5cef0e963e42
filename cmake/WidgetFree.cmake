# SPDX-License-Identifier: GPL-3.0-or-later
# suite_widget_free(<target>)
# Keeps a library free of windows, so that its logic runs and is tested without a display:
#  - any QtGui or QtWidgets header stops the library's compilation (the guard headers in widget-free/ come first
#    on its include path, and every header of those modules includes them);
#  - a link check links every object of the library against Qt Core alone, so a window class reached through a
#    forward declaration fails too;
#  - the library may not name Qt Gui or Qt Widgets among the libraries it links.
function(suite_widget_free target)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libraries ${target} ${property})
        foreach(library IN LISTS libraries)
            if(library MATCHES "^Qt6?::(Gui|Widgets|OpenGLWidgets|PrintSupport)$")
                message(FATAL_ERROR "${target} must stay free of windows, but links ${library}")
            endif()
        endforeach()
    endforeach()
    target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/widget-free)
    set(check ${target}_widget_free_check)
    add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/widget-free/linkcheck.cpp)
    target_link_libraries(${check} PRIVATE suite_build_settings "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>" Qt6::Core)
    # Nothing to moc in the check's one file.
    set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-checks AUTOMOC OFF)
endfunction()
