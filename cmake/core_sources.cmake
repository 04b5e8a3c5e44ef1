# The simulator itself, the standard library only: the sources of the rooms
# that swctt_core is built from (cmake/sources.cmake lists every source).
# Shared by the main build and the fuzz build (fuzz/), so that both compile
# the same program.
get_filename_component(SWCTT_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/sources.cmake)
set(SWCTT_CORE_ROOMS state input driver parallel cells analysis report results)

# The sources of `rooms`, with the project's folder in front, into `out`.
function(swctt_room_sources out)
  set(sources)
  foreach(room IN LISTS ARGN)
    string(TOUPPER ${room} ROOM)
    foreach(file IN LISTS SWCTT_${ROOM}_SOURCES)
      list(APPEND sources ${SWCTT_ROOT}/${file})
    endforeach()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

swctt_room_sources(SWCTT_CORE_SOURCES ${SWCTT_CORE_ROOMS})
