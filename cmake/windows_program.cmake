# te_windows_program(TARGET NAME name DESCRIPTION text [DIALOGS])
# Gives a Windows executable its resources: the icon made by te_icon, a
# version resource (the project's version, the one --version prints) and an
# application manifest (supported systems, no DPI awareness, run as the
# invoker; DIALOGS adds common controls 6 for the message boxes).
function(te_windows_program target)
  cmake_parse_arguments(ARG "DIALOGS" "NAME;DESCRIPTION" "" ${ARGN})
  set(TE_RC_NAME ${ARG_NAME})
  set(TE_RC_DESCRIPTION ${ARG_DESCRIPTION})
  set(TE_RC_ICON ${TE_ICON_DIR}/trance-energy.ico)
  set(TE_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(TE_RC_DEPENDENCY "")
  if(ARG_DIALOGS)
    string(CONCAT TE_RC_DEPENDENCY
      "  <dependency>\n    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
      " processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n  </dependency>\n")
  endif()
  set(templates ${PROJECT_SOURCE_DIR}/src/platform/win32)
  configure_file(${templates}/program.manifest.in ${TE_RC_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_program.rc)
  configure_file(${templates}/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TE_RC_ICON};${TE_RC_MANIFEST}")
  add_dependencies(${target} te_icon)
endfunction()
