# `cpack -G DEB` in the build folder: one Debian package "gradix" with the program, the
# tool and libmensura, installed under /usr. Its dependencies are computed from the
# binaries by dpkg-shlibdeps (Debian package dpkg-dev). Build first: the package takes
# what `cmake --install` would install.
set(CPACK_PACKAGE_NAME gradix)
set(CPACK_PACKAGE_VENDOR "Gradix developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "metallography workstation: grading by comparison with reference scales")
set(CPACK_PACKAGE_DESCRIPTION
  "Field-of-view pictures of a specimen are compared side by side with the reference\n\
pictures of a grading scale at one length per screen pixel and graded; the grades\n\
are tallied into a results table and a histogram, kept in a project file and\n\
written into a .docx report. With gradix-tool (command line) and libmensura (C).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "Gradix developers <gradix@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file for libmensura, so packages built against it depend on this one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Qt's Russian texts and the opener of finished reports are used at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer, sane-utils")

include(CPack)
