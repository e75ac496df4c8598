# Cross toolchain for the 32-bit Windows deliverables: MinGW-w64, i686, posix thread model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${DM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${DM_MINGW_PREFIX}-windres)
set(CMAKE_AR           ${DM_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${DM_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${DM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test executables run through Wine; the wrapper maps the build's bin folder to a drive
# of its own inside the sandboxed prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/support/wine-exec)
