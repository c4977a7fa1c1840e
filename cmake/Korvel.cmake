# Warnings for our own targets only; third-party headers come in as system includes.
function(korvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The one include scheme: a library's headers are included through the folder that holds the
# library, `#include <Ostmark/config/CConfig.h>`, `<lumo/DPrintLog.h>`, `<Web/CWebViewBase.h>`.
# So every library exports the parent of its own folder (the folder of the calling
# CMakeLists.txt), and nothing else.
function(korvel_include_root target)
    get_target_property(type ${target} TYPE)
    get_filename_component(root ${CMAKE_CURRENT_SOURCE_DIR} DIRECTORY)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# korvel_library(NAME SHARED|STATIC SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
function(korvel_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
    add_library(${name} ${kind} ${ARG_SOURCES})
    korvel_warnings(${name})
    korvel_include_root(${name})
    string(TOUPPER ${name} upper)
    target_compile_definitions(${name} PRIVATE ${upper}_LIBRARY)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
    if(kind STREQUAL "SHARED")
        install(TARGETS ${name} LIBRARY DESTINATION . RUNTIME DESTINATION .)
    endif()
endfunction()

# korvel_program(NAME SOURCES ... [LIBS ...]): an installed program of the program folder.
# Exported symbols let the crash report name our own functions.
function(korvel_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    korvel_warnings(${name})
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# Copies a file or folder into the program folder of the build tree and installs it there.
function(korvel_program_file src dest)
    if(IS_DIRECTORY ${src})
        file(GLOB_RECURSE files RELATIVE ${src} CONFIGURE_DEPENDS ${src}/*)
        foreach(f ${files})
            configure_file(${src}/${f} ${KORVEL_BIN_DIR}/${dest}/${f} COPYONLY)
        endforeach()
        install(DIRECTORY ${src}/ DESTINATION ${dest})
    else()
        configure_file(${src} ${KORVEL_BIN_DIR}/${dest} COPYONLY)
        get_filename_component(dir ${dest} DIRECTORY)
        if(NOT dir)
            set(dir .)
        endif()
        install(FILES ${src} DESTINATION ${dir})
    endif()
endfunction()

# korvel_translations(TARGET BASE FOLDER): compiles FOLDER/BASE_<lang>.ts with lrelease into
# Language/Language_<lang>/ of the program folder, before TARGET builds.
function(korvel_translations target base folder)
    set(all_qm)
    foreach(lang zh en)
        set(ts ${folder}/${base}_${lang}.ts)
        set_source_files_properties(${ts} PROPERTIES
                                    OUTPUT_LOCATION ${KORVEL_BIN_DIR}/Language/Language_${lang})
        qt5_add_translation(qm ${ts})
        list(APPEND all_qm ${qm})
        install(FILES ${qm} DESTINATION Language/Language_${lang})
    endforeach()
    add_custom_target(${target}Translations ALL DEPENDS ${all_qm})
    add_dependencies(${target} ${target}Translations)
endfunction()
