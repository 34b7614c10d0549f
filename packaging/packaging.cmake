# Installation and packages.
#
# `cmake --install` always installs a stripped program. On Linux it installs, under the
# prefix, bin/accredate, share/man/man1/accredate.1.gz and share/doc/accredate/ with the
# README, the changelog, the licence, in doc/ below it the reference pages that the
# README links to (both without the docs test's marks) and in examples/ the example data;
# CPack makes of it the Debian package
# accredate_VERSION_ARCH.deb, with the Debian forms of the changelog and the licence
# (changelog.gz, copyright) in place of CHANGELOG.md and LICENSE. For Windows it installs
# one folder for a user to unpack anywhere: accredate.exe, README.txt (the guide for Windows
# users, packaging/windows/README.txt), LICENSE.txt and the
# reference pages in doc\, all with CR LF line ends, the example data and a batch file that
# runs the program on them; CPack
# makes of it accredate-VERSION-win64.zip. The packages land in <build>/packages.
include(GNUInstallDirs)

set(ACCREDATE_MAINTAINER "the accredate developers <maintainers@users.noreply.c-seed-e4450330.example>")
set(ACCREDATE_SUMMARY "bring the dates of recurring bookkeeping entries up to date")

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME accredate)
# The reference pages for users that the README links to, as doc/NAME.md beside it.
set(ACCREDATE_USER_PAGES data-files.md errors.md previews.md windows.md)
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")

# rewritten(<script> <source> <name in the build folder>): the source as
# packaging/<script> writes it, remade whenever either changes: crlf.cmake gives CR LF
# line ends, plain-page.cmake a Markdown page as installed, zip-page.cmake as the zip holds
# it (both with the passages of zip-passages.cmake).
function(accredate_rewritten script source name)
  add_custom_command(OUTPUT ${name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}
            -P ${PROJECT_SOURCE_DIR}/packaging/${script}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/packaging/${script}
            ${PROJECT_SOURCE_DIR}/packaging/zip-passages.cmake VERBATIM)
endfunction()

# user_pages(<script> <variable>): the reference pages rewritten by the script into
# doc/NAME.md of the build folder; their paths in the variable.
function(accredate_user_pages script out)
  set(pages "")
  foreach(page IN LISTS ACCREDATE_USER_PAGES)
    # For Windows, a page written for its users, where there is one, in place of the page.
    set(source ${PROJECT_SOURCE_DIR}/doc/${page})
    if(WIN32 AND EXISTS ${PROJECT_SOURCE_DIR}/packaging/windows/doc/${page})
      set(source ${PROJECT_SOURCE_DIR}/packaging/windows/doc/${page})
    endif()
    accredate_rewritten(${script} ${source} doc/${page})
    list(APPEND pages ${CMAKE_CURRENT_BINARY_DIR}/doc/${page})
  endforeach()
  set(${out} ${pages} PARENT_SCOPE)
endfunction()

# gzip(<source> <name in the build folder>): compressed as Debian wants it, at the highest
# level and without the source's name and time, so that the same source gives the same bytes.
function(accredate_gzip source name)
  add_custom_command(OUTPUT ${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name}
    COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name}
    COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_CURRENT_BINARY_DIR}/gzip/${name}.gz
            ${CMAKE_CURRENT_BINARY_DIR}/${name}
    DEPENDS ${source} VERBATIM)
endfunction()

if(WIN32)
  # The version information that Explorer's Properties show, and the manifest, compiled by
  # windres in the build folder under relative names: windres hands its file's name to the
  # preprocessor through the shell, which would expand a `$` of the folder's path.
  configure_file(packaging/windows/accredate.manifest accredate.manifest @ONLY)
  configure_file(packaging/windows/accredate.rc.in accredate.rc @ONLY)
  add_custom_command(OUTPUT accredate.res.obj
    COMMAND ${CMAKE_RC_COMPILER} -O coff accredate.rc accredate.res.obj
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/accredate.rc ${CMAKE_CURRENT_BINARY_DIR}/accredate.manifest
    VERBATIM)
  target_sources(accredate PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/accredate.res.obj)

  accredate_rewritten(crlf.cmake ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt README.txt)
  accredate_rewritten(crlf.cmake ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
  accredate_rewritten(crlf.cmake ${PROJECT_SOURCE_DIR}/packaging/windows/run-example.bat
                      run-example.bat)
  accredate_user_pages(zip-page.cmake user_pages)
  add_custom_target(accredate_package_files ALL
    DEPENDS README.txt LICENSE.txt run-example.bat ${user_pages})

  install(TARGETS accredate RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
                ${CMAKE_CURRENT_BINARY_DIR}/run-example.bat
          DESTINATION .)
  install(FILES ${user_pages} DESTINATION doc)
  install(FILES examples/ACCMST.DAT examples/ACCAUTO.DAT DESTINATION examples)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME accredate-${PROJECT_VERSION}-win64)
else()
  include(packaging/debian.cmake)
  accredate_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md
                             ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
  accredate_debian_copyright(${PROJECT_SOURCE_DIR}/LICENSE
                             ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright)
  accredate_gzip(${PROJECT_SOURCE_DIR}/doc/accredate.1 accredate.1.gz)
  accredate_gzip(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog changelog.gz)
  accredate_rewritten(plain-page.cmake ${PROJECT_SOURCE_DIR}/README.md README.md)
  accredate_user_pages(plain-page.cmake user_pages)
  add_custom_target(accredate_package_files ALL
    DEPENDS accredate.1.gz changelog.gz README.md ${user_pages})

  install(TARGETS accredate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/accredate.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${user_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
  install(FILES examples/ACCMST.DAT examples/ACCAUTO.DAT
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # The upstream forms of the changelog and the licence, for an installation from the
  # sources; the Debian package has the Debian forms alone.
  install(FILES CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT notices)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
                ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL accredate debian)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_NAME accredate)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The dependencies are those of the program's shared libraries (the C library alone,
  # since the C++ runtime is linked in), as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The package's summary line comes before these lines.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "accredate works on two data files of a bookkeeping package, ACCMST.DAT and
ACCAUTO.DAT, in the current directory or in the directory named with -C. It
stamps every automatic (recurring) entry of ACCAUTO.DAT with the most recent
month in which the entry's day of the month has been reached, and leaves every
other byte of the file as it was. A dry run or a check previews what a run
would change; --log keeps a line of every run.")
endif()

set(CPACK_PACKAGE_NAME accredate)
set(CPACK_PACKAGE_VENDOR "the accredate developers")
set(CPACK_PACKAGE_CONTACT "${ACCREDATE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ACCREDATE_SUMMARY}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
include(CPack)
