# GoogleTest from Debian's sources, built for whichever target this tree compiles for.
if(NOT TARGET gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -w)
    endif()
  endforeach()
endif()

# vantrel_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One test executable, one CTest entry. Under the cross build CTest runs it through
# the Wine wrapper (CMAKE_CROSSCOMPILING_EMULATOR).
function(vantrel_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gmock gtest_main)
  if(WIN32)
    # Console test programs; keep them from pulling in the GUI subsystem.
    set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE OFF)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(WIN32)
    vantrel_wine_lane(${name})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Windows tests run in Wine lanes (scripts/wine-lane.sh): each has a lane to itself
# for its whole run. A test whose command is not a Windows program (a script that
# starts Wine programs itself) runs through ${VANTREL_LANE_RUN}, which enters the lane;
# the emulator enters it for the rest. vantrel_check_wine_lanes() refuses a Windows
# test registered without a lane.
function(vantrel_wine_lane)
  set_property(GLOBAL APPEND PROPERTY VANTREL_LANED_TESTS ${ARGN})
endfunction()

function(vantrel_check_wine_lanes dir)
  get_property(laned GLOBAL PROPERTY VANTREL_LANED_TESTS)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  foreach(test ${tests})
    if(NOT test IN_LIST laned)
      message(FATAL_ERROR "Windows test ${test} has no Wine lane: register it with "
                          "vantrel_add_gtest or call vantrel_wine_lane(${test})")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vantrel_check_wine_lanes(${sub})
  endforeach()
endfunction()

# Without a window manager Wine waits 2 s for every managed window it hides; the
# emulator makes this test program's windows unmanaged in the lane's prefix before it
# runs. Real clicks and pointer moves reach unmanaged windows the same way.
function(vantrel_unmanaged_windows test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "VANTREL_UNMANAGED_WINDOWS=1")
endfunction()
