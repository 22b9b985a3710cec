# tovamo-windows.zip (target windows-zip of the Windows build): the three programs, the
# examples with their target window, and a short README in Japanese and English.
# tovamo.exe and plotwick.exe go in when this build has them.
set(TOVAMO_ZIP ${CMAKE_BINARY_DIR}/tovamo-windows.zip)
set(stage ${CMAKE_BINARY_DIR}/zip-stage/tovamo-windows)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/zip-stage)
set(programs $<TARGET_FILE:tovamo-run>)
set(depends tovamo-run tovamo-example-target)
foreach(program tovamo plotwick)
  if(TARGET ${program})
    list(APPEND programs $<TARGET_FILE:${program}>)
    list(APPEND depends ${program})
  endif()
endforeach()
file(GLOB example_scripts ${PROJECT_SOURCE_DIR}/examples/scripts/*.dat)
add_custom_command(
  OUTPUT ${TOVAMO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/examples/scripts
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tovamo-example-target> ${stage}/examples
  COMMAND ${CMAKE_COMMAND} -E copy ${example_scripts} ${stage}/examples/scripts
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/windows/README.txt ${stage}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${TOVAMO_ZIP} --format=zip tovamo-windows
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/zip-stage
  DEPENDS ${depends} ${example_scripts} ${PROJECT_SOURCE_DIR}/docs/windows/README.txt
  COMMENT "Packing tovamo-windows.zip"
  VERBATIM)
add_custom_target(windows-zip DEPENDS ${TOVAMO_ZIP})
