# `cmake --install` and the Debian package (CPack): the VST3 and LV2 bundles where Linux hosts scan
# for them (<prefix>/lib/vst3, <prefix>/lib/lv2: fixed by the formats, never the multiarch lib
# folder), the Standalone app with its menu entry and icon.

include(GNUInstallDirs)

# Installing copies what the build made and builds nothing itself, so packaging stays quick;
# build first (scripts/build.sh), then install or package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

get_target_property(vexotune_vst3_artefact Vexotune_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(vexotune_lv2_artefact Vexotune_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${vexotune_vst3_artefact}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${vexotune_lv2_artefact}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(TARGETS Vexotune_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vexotune.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vexotune.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexotune)
set(CPACK_PACKAGE_VENDOR "Kestrowe")
set(CPACK_PACKAGE_CONTACT "Kestrowe <plugins@kestrowe.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time pitch-shifting audio effect (VST3, LV2, Standalone)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Shifts mono or stereo audio by a hand-played pitch wheel plus a tempo-synced step sequence, "
    "with scale snap and shaped glides. Installs the VST3 and LV2 plug-ins for every user and the "
    "Standalone app.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies on the system's shared libraries, as dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
