# The Debian package: cpack -G DEB in a build folder makes corvane_VERSION_ARCH.deb.
# Library dependencies come from dpkg-shlibdeps; the rest are what the program needs at
# run time without linking it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven disk and file manager")
set(CPACK_PACKAGE_CONTACT "Corvane maintainers <maintainers@corvane.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The display font's substitute, which fontconfig finds by name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Picture formats beyond those Qt reads itself (TIFF, WebP, TGA, ...), for the graphic view.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "keyboard-driven disk and file manager\n\
 Corvane reads the directory tree of a drive, or part of it, into memory and\n\
 shows it as a tree beside a list of files. From the keyboard alone you browse\n\
 one or two drives side by side, tag files, and search the tagged files for\n\
 text, hexadecimal bytes or regular expressions.")
set(CPACK_STRIP_FILES ON)
include(CPack)
