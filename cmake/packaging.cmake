# Installation and the Debian package (CPack), for the native Linux build.
#   cmake --install build --prefix /usr/local     the programs, manuals, menu entry, icon
#   (cd build && cpack)                            trance-energy_VERSION_amd64.deb
# scripts/release.sh runs the second with SOURCE_DATE_EPOCH set to the last
# commit's time: the manuals' dates and every time in the package come from it.
include(GNUInstallDirs)
# Installing (and CPack) takes what is built and does not build everything
# first: the tests and benchmarks are no part of the package. What it takes:
# trance-energy, xmrender and te_icon.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS trance-energy xmrender RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/trance-energy.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon drawn from the logo at build time (te_icon), the same picture as the .exe's.
install(FILES ${TE_ICON_DIR}/trance-energy-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME trance-energy.png)
install(FILES ${TE_ICON_DIR}/trance-energy-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME trance-energy.png)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trance-energy RENAME copyright)

# The manuals are made at install time from the installed program's --help and
# --version, so they always describe the binary beside them.
find_program(TE_HELP2MAN help2man)
foreach(program trance-energy xmrender)
  if(program STREQUAL "trance-energy")
    set(summary "a real-time audiovisual show with its own tracker music")
  else()
    set(summary "render an XM tracker module to a WAV file")
  endif()
  install(CODE "
    set(TE_MANUAL_PROGRAM \"$<TARGET_FILE:${program}>\")
    set(TE_MANUAL_NAME \"${program}\")
    set(TE_MANUAL_SUMMARY \"${summary}\")
    set(TE_MANUAL_WORK \"${CMAKE_BINARY_DIR}/manual\")
    set(TE_MANUAL_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    set(TE_HELP2MAN \"${TE_HELP2MAN}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake\")")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trance-energy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vexmor")
set(CPACK_PACKAGE_CONTACT "vexmor")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time audiovisual show in the demoscene tradition")
set(CPACK_PACKAGE_DESCRIPTION
  "A 640x480 OpenGL show with a trance song played by its own XM player,\nprocedural meshes and textures made at start-up and ten scenes switched by\nthe song. Also xmrender, which renders an XM module to a WAV file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (SDL2, GL, GLU, the C++ runtime) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Captures to .mp4/.mkv run ffmpeg; the show and captures to PNG frames do not need it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
include(CPack)
