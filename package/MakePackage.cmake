# Builds the distributable zip:
#   cmake -DEXE=... -DGUARDIAN=... -DSTRIP=... -DSOURCE_DIR=... -DOUT_DIR=... -P MakePackage.cmake
# Text files get Windows line ends (cmd needs them for labels and goto on Windows).
set(stage "${OUT_DIR}/VantrelFanControl")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
# The program and its guardian, which lives beside it; shipped without symbols.
foreach(program "${EXE}" "${GUARDIAN}")
  file(COPY "${program}" DESTINATION "${stage}")
  get_filename_component(exe_name "${program}" NAME)
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-all "${stage}/${exe_name}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not strip ${exe_name}")
    endif()
  endif()
endforeach()
foreach(name install.cmd uninstall.cmd Support.cfg README.txt)
  file(READ "${SOURCE_DIR}/${name}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${stage}/${name}" "${text}")
endforeach()
file(REMOVE "${OUT_DIR}/VantrelFanControl.zip")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf VantrelFanControl.zip --format=zip VantrelFanControl
                WORKING_DIRECTORY "${OUT_DIR}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write the zip")
endif()
