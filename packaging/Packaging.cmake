# Installation into the usual freedesktop places, and the Debian package.
include(GNUInstallDirs)
# Installing (and so packaging) takes what is built, and never starts a build of
# everything: the package test runs after the build, beside the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QP_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QP_ICON_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/artwork/images)
set(QP_ICON_THEME_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(TARGETS quorvane-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QP_PACKAGING_DIR}/quorvane-preview.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QP_PACKAGING_DIR}/quorvane-preview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# AppStream wants the file named after the component id.
install(FILES ${QP_PACKAGING_DIR}/quorvane-preview.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME example.quorvane.preview.metainfo.xml)

# The 32 px icon is the artwork's plain app-icon.png; every other size carries its size in the name.
foreach(size 16 22 24 32 48 64 128 256)
  set(source ${QP_ICON_SOURCE_DIR}/app-icon-${size}.png)
  if(size EQUAL 32)
    set(source ${QP_ICON_SOURCE_DIR}/app-icon.png)
  endif()
  install(FILES ${source} DESTINATION ${QP_ICON_THEME_DIR}/${size}x${size}/apps RENAME quorvane-preview.png)
endforeach()
install(FILES ${QP_ICON_SOURCE_DIR}/app-icon.svg DESTINATION ${QP_ICON_THEME_DIR}/scalable/apps
        RENAME quorvane-preview.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane-preview)
set(CPACK_PACKAGE_VENDOR Dervin)
set(CPACK_PACKAGE_CONTACT "Quorvane Preview maintainers <preview@quorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast picture previewer")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk drives and folders, filter the file list with a pattern and see each picture fitted\n"
    "into a preview box with its size, date and pixel size. View pictures full screen, run a\n"
    "timed slide show, copy a picture into another folder, or hand it to the desktop's default\n"
    "program. Reads BMP, DIB, RLE, GIF, JPEG, ICO, CUR, WMF, EMF, PNG, WebP, TIFF, HEIC/HEIF,\n"
    "AVIF and JPEG XL.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QP_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt only recommends its platform plugins, without which no window opens (the
# X11 one, and the Wayland one so that a Wayland desktop runs it natively); its
# image plugins too. PNG and TIFF are read with libspng and libtiff.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, qt6-image-formats-plugins, libspng0, libtiff6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
include(CPack)
