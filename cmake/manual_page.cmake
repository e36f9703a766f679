# Writes one gzipped manual page made by help2man from a program's --help and
# --version into the install tree. Run by the install rules of packaging.cmake
# with TE_MANUAL_PROGRAM, _NAME, _SUMMARY, _WORK, _DESTINATION and TE_HELP2MAN set.
# help2man takes the page's date from SOURCE_DATE_EPOCH when it is set; gzip -n
# stores no name or time.
if(NOT TE_HELP2MAN)
  message(FATAL_ERROR "help2man is needed for the manual pages (apt-get install help2man)")
endif()
file(MAKE_DIRECTORY "${TE_MANUAL_WORK}")
set(page "${TE_MANUAL_WORK}/${TE_MANUAL_NAME}.1")
execute_process(
  COMMAND "${TE_HELP2MAN}" --no-info --section=1 "--name=${TE_MANUAL_SUMMARY}" "--output=${page}" "${TE_MANUAL_PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${TE_MANUAL_PROGRAM}")
endif()
execute_process(COMMAND gzip -n -9 -f "${page}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
file(INSTALL "${page}.gz" DESTINATION "${TE_MANUAL_DESTINATION}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
