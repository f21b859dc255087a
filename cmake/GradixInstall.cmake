# What `cmake --install` puts where: the program and the tool, libmensura (its own rules in
# mensura/), the desktop entry, the icons, the AppStream metainfo and the MIME types of
# projects (.gwb) and standards (.stn). The program opens a project given on its command
# line, so the desktop entry offers it for the project type only; a standard is not a file
# the program opens by itself.
include(GNUInstallDirs)

set(GRADIX_APP_ID org.gradix.Gradix)
set(GRADIX_DATA_DIR ${PROJECT_SOURCE_DIR}/data)

install(TARGETS gradix-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gradix)
if(TARGET gradix)
  install(TARGETS gradix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gradix)
endif()

install(FILES ${GRADIX_DATA_DIR}/${GRADIX_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gradix)

get_target_property(MENSURA_SOVERSION mensura SOVERSION)
configure_file(${GRADIX_DATA_DIR}/${GRADIX_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/data/${GRADIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${GRADIX_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gradix)

install(FILES ${GRADIX_DATA_DIR}/${GRADIX_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${GRADIX_APP_ID}.xml COMPONENT gradix)

set(GRADIX_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(size ${GRADIX_ICON_SIZES})
  install(FILES ${GRADIX_DATA_DIR}/icons/${size}x${size}/${GRADIX_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT gradix)
endforeach()
install(FILES ${GRADIX_DATA_DIR}/icons/${GRADIX_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gradix)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gradix COMPONENT gradix)
