# The install layout of a box, run by `cmake --install` (DESTDIR and the
# prefix honoured; file(INSTALL) puts DESTDIR in front of every
# destination):
#
#   <prefix>/bin/telvaro                     the daemon (installed beside this)
#   <prefix>/share/telvaro/                  the program file, the browser
#                                            client, the language tables, the
#                                            driver descriptions, currencies
#   <prefix>/lib/systemd/system/telvaro.service
#   <share>/first-config/engine.xml, <share>/first-config/Cfg/default.xcfg
#                                            the package's copy of the first
#                                            configuration (its postinst
#                                            copies each where the box has
#                                            none)
#   /mnt/f1/engine.xml, /mnt/f1/Cfg/default.xcfg
#                                            the first configuration, where a
#                                            box keeps its own: installed only
#                                            where the box has none
#
# The daemon looks for its shared data in /usr/share/telvaro/, then in
# /usr/local/share/telvaro/, then beside itself: under any other prefix the
# shared data goes beside the executable.
#
# Set by CMakeLists.txt before this runs: TELVARO_SOURCE_DIR,
# TELVARO_BINARY_DIR.

set(prefix "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/+$" "" prefix "${prefix}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  set(share "${prefix}/share/telvaro")
else()
  set(share "${prefix}/bin")
endif()

# The shared data: one copy of it lives in the repository, under the demo's
# host root. The language tables' JSON sources are not read by the daemon.
file(INSTALL "${TELVARO_SOURCE_DIR}/demo/usr/share/telvaro/"
     DESTINATION "${share}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE
     REGEX "/lng/[^/]*\\.json$" EXCLUDE)

# The service unit names the installed executable.
set(TELVARO_EXECUTABLE "${prefix}/bin/telvaro")
configure_file("${TELVARO_SOURCE_DIR}/packaging/telvaro.service.in"
               "${TELVARO_BINARY_DIR}/packaging/telvaro.service" @ONLY)
file(INSTALL "${TELVARO_BINARY_DIR}/packaging/telvaro.service"
     DESTINATION "${prefix}/lib/systemd/system"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The package's copy of the first configuration, which holds no password
# yet: the package ships nothing under /mnt/f1/, whose files the daemon
# rewrites, so that an upgrade never asks about them.
set(first "${TELVARO_SOURCE_DIR}/packaging/first-config/mnt/f1")
file(INSTALL "${first}/" DESTINATION "${share}/first-config"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                           WORLD_READ WORLD_EXECUTE)

# The first configuration: a configuration the box already has is never
# written over. The engine file holds the engine user's password: readable
# by the daemon (root) and its group only.
foreach(name engine.xml Cfg/default.xcfg)
  get_filename_component(folder "/mnt/f1/${name}" DIRECTORY)
  if(EXISTS "$ENV{DESTDIR}/mnt/f1/${name}")
    message(STATUS "Kept: $ENV{DESTDIR}/mnt/f1/${name} (the box's own)")
    continue()
  endif()
  file(INSTALL "${first}/${name}" DESTINATION "${folder}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
endforeach()
