# Run by `cmake --install` after every other install rule of the program folder: writes
# InstallManifest.txt beside the programs, the SHA-256, size and relative path of each installed
# file. The launcher checks the installation against it before it starts the client.
# Localcfg.ini is left out: the client writes its settings into it.
# The list of installed files names them below the prefix, without DESTDIR.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(root "$ENV{DESTDIR}${prefix}")
set(entries)
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(installed "${installed}" ABSOLUTE)
    set(file "$ENV{DESTDIR}${installed}")
    if(IS_DIRECTORY "${file}" OR NOT EXISTS "${file}")
        continue()
    endif()
    file(RELATIVE_PATH path "${prefix}" "${installed}")
    if(path MATCHES "^\\.\\./" OR path STREQUAL "Localcfg.ini"
       OR path STREQUAL "InstallManifest.txt")
        continue()
    endif()
    file(SHA256 "${file}" digest)
    file(SIZE "${file}" size)
    list(APPEND entries "${digest} ${size} ${path}")
endforeach()
list(REMOVE_DUPLICATES entries)
# Sorted by path, the third field, so that the file reads the same for the same installation.
set(sorted)
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[0-9a-f]+ [0-9]+ " "" path "${entry}")
    list(APPEND sorted "${path}\t${entry}")
endforeach()
list(SORT sorted)
set(text "# Korvel install manifest 1\n")
foreach(line IN LISTS sorted)
    string(REGEX REPLACE "^[^\t]*\t" "" entry "${line}")
    string(APPEND text "${entry}\n")
endforeach()
file(WRITE "${KORVEL_MANIFEST_STAGING}" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}" TYPE FILE FILES "${KORVEL_MANIFEST_STAGING}")
message(STATUS "Installation manifest: ${root}/InstallManifest.txt")
