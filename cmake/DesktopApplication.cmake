# A program as a desktop application: installed with its desktop entry, its icon in the hicolor
# theme and its AppStream data, and carrying the icon for its window. The files lie in the
# program's desktop/ folder, each named after the application's id.
include(GNUInstallDirs)

function(add_desktop_application target)
  cmake_parse_arguments(DA "" "APP_ID;VERSION_RECORD_OF" "" ${ARGN})
  set(data "${CMAKE_CURRENT_SOURCE_DIR}/desktop")
  get_target_property(VR_VERSION ${DA_VERSION_RECORD_OF} VERSION_RECORD)
  set(metainfo "${CMAKE_CURRENT_BINARY_DIR}/${DA_APP_ID}.metainfo.xml")
  configure_file("${data}/${DA_APP_ID}.metainfo.xml.in" "${metainfo}" @ONLY)

  qt_add_resources(${target} "${target}_icon" PREFIX /icons BASE "${data}" FILES "${data}/${DA_APP_ID}.svg")

  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} BUNDLE DESTINATION .)
  install(FILES "${data}/${DA_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES "${data}/${DA_APP_ID}.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES "${metainfo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()
