# Installing the editor, and its packages: a .deb on Linux, a .dmg of a self-contained bundle on
# macOS.
include(GNUInstallDirs)
set(TEABREW_APP_ID org.teabrew.editor)
set(TEABREW_DIST ${PROJECT_SOURCE_DIR}/dist)

if(APPLE)
    install(TARGETS teabrew BUNDLE DESTINATION .)
    # macdeployqt, beside Qt's qmake, copies Qt's frameworks and plugins into the bundle.
    install(CODE "execute_process(COMMAND \"$<TARGET_FILE_DIR:Qt6::qmake>/macdeployqt\"
                  \"\${CMAKE_INSTALL_PREFIX}/Teabrew.app\" RESULT_VARIABLE deployed)
                  if(NOT deployed EQUAL 0)
                      message(FATAL_ERROR \"macdeployqt failed: \${deployed}\")
                  endif()")
    set(CPACK_GENERATOR DragNDrop)
else()
    install(TARGETS teabrew RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${TEABREW_DIST}/linux/${TEABREW_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${TEABREW_DIST}/linux/${TEABREW_APP_ID}.metainfo.xml
                   ${PROJECT_BINARY_DIR}/${TEABREW_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${TEABREW_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${TEABREW_DIST}/icons/${TEABREW_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 16 32 48 64 128 256 512)
        install(FILES ${TEABREW_DIST}/icons/hicolor/${size}x${size}/apps/${TEABREW_APP_ID}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_PACKAGE_NAME teabrew)
set(CPACK_PACKAGE_VENDOR Teabrew)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor and checker for tea-brewing settings files")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Teabrew developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/teabrew")
# Debian's Qt 6 runtime (Qt D-Bus for the early session bus connection), its X11 platform
# plugin, and the CJK font the Chinese labels need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), libqt6dbus6 (>= 6.2), qt6-qpa-plugins, fonts-noto-cjk")
# Qt's translations put Qt's own texts (file dialogs, a text field's menu) in Chinese; without
# them they stay in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DMG_VOLUME_NAME Teabrew)
include(CPack)
