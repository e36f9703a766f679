# The build-time tools of a cross build (the song and logo generators and what
# they need) run on the build machine: a native build of this same source tree
# in <build>/host, configured here without tests or benchmarks. Its targets
# are built on demand by the cross build (see embed_resources.cmake).
set(TE_HOST_BINARY_DIR ${CMAKE_BINARY_DIR}/host)
message(STATUS "Configuring the build machine's tools in ${TE_HOST_BINARY_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE --unset=CC --unset=CXX
          ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${TE_HOST_BINARY_DIR} -G "${CMAKE_GENERATOR}"
          -DCMAKE_BUILD_TYPE=Release -DTE_TESTS=OFF -DTE_BENCH=OFF
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The native build of the tools in ${TE_HOST_BINARY_DIR} could not be configured")
endif()
