# The simulator itself, the standard library only: every source of the rooms
# that swctt_core is built from. Shared by the main build and the fuzz build
# (fuzz/), so that both compile the same program.
get_filename_component(SWCTT_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(GLOB_RECURSE SWCTT_CORE_SOURCES CONFIGURE_DEPENDS
  ${SWCTT_ROOT}/src/state/*.cpp
  ${SWCTT_ROOT}/src/input/*.cpp
  ${SWCTT_ROOT}/src/driver/*.cpp
  ${SWCTT_ROOT}/src/parallel/*.cpp
  ${SWCTT_ROOT}/src/cells/*.cpp
  ${SWCTT_ROOT}/src/analysis/*.cpp
  ${SWCTT_ROOT}/src/report/*.cpp
  ${SWCTT_ROOT}/src/results/*.cpp)
