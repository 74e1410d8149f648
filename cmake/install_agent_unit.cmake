# Run by `cmake --install` (cmake/install.cmake): writes the background service's user unit for the
# executable at CMAKE_INSTALL_PREFIX/bin/quillmere into PREFIX/lib/systemd/user. The executable is
# quoted as the program quotes it for the unit it writes itself (LQuoteUnitWord): in double
# quotes, '%' doubled; a prefix with a quote, a backslash or a control character cannot be named
# in a unit.
set(executable "${CMAKE_INSTALL_PREFIX}/bin/quillmere")
set(refused FALSE)
foreach(code RANGE 1 31)
  string(ASCII ${code} control)
  string(FIND "${executable}" "${control}" at)
  if(at GREATER_EQUAL 0)
    set(refused TRUE)
  endif()
endforeach()
string(ASCII 127 delete)
if(NOT IS_ABSOLUTE "${executable}" OR refused OR executable MATCHES "[\"'\\\\]" OR executable MATCHES "${delete}")
  message(FATAL_ERROR "The prefix ${CMAKE_INSTALL_PREFIX} cannot be named in the service's unit.")
endif()
string(REPLACE "%" "%%" quoted "${executable}")
file(READ "${QM_AGENT_UNIT_TEMPLATE}" unit)
string(REPLACE "@EXECUTABLE@" "\"${quoted}\"" unit "${unit}")
# Written in place, not staged in the build folder, so that two installations of one build at once
# cannot swap their units.
set(installed "${CMAKE_INSTALL_PREFIX}/lib/systemd/user/quillmere-agent.service")
message(STATUS "Installing: $ENV{DESTDIR}${installed}")
file(WRITE "$ENV{DESTDIR}${installed}" "${unit}")
file(CHMOD "$ENV{DESTDIR}${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
