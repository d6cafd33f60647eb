# The Debian package (CPack): `cmake --build BUILD --target package` in a
# configured build folder makes kestrel_<version>_<arch>.deb from the install
# rules. Its Depends come from the libraries the program links (dpkg-shlibdeps),
# plus what is loaded at run time without being linked.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR Larkspur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look at and change the tables and data of ODBC databases")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrel is a desktop tool that looks at and changes the structure and the
contents of relational databases through ODBC (unixODBC): tables, fields,
indices and rows, on any ODBC driver.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KESTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, not linked: the X11/Wayland platform plugins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The ODBC drivers of Debian that Kestrel is tested with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc, odbc-postgresql, odbc-mariadb")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "unixodbc")

include(CPack)
