# Installed as a Debian program would be. The installed binary finds its pack by the path from its
# bin folder to the data folder, so a DESTDIR or another prefix given to `cmake --install` still
# works.
include(GNUInstallDirs)
set(LUMISA_APP_ID "com.example.lumisa" CACHE STRING
    "Reverse-DNS id of the app: the desktop entry, the icon and the AppStream metainfo")
set(LUMISA_RELEASE_DATE "2026-12-24")  # of PROJECT_VERSION, for the metainfo and the manual page
set(LUMISA_INSTALL_PACK_DIR ${CMAKE_INSTALL_DATADIR}/lumisa/pack)
file(RELATIVE_PATH LUMISA_INSTALLED_PACK_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/lumisa/pack)

# Where a parent reads about the app and reports a fault, for the AppStream metainfo and the
# manual page. Both default to the maker's page in the app store (the app's own link out), which
# is the one address of the maker that the app knows; a distribution sets its own.
set(LUMISA_HOMEPAGE "${LUMISA_DEVELOPER_PAGE}" CACHE STRING "The app's home page")
set(LUMISA_BUG_TRACKER "${LUMISA_DEVELOPER_PAGE}" CACHE STRING "Where faults of the app are reported")
# Where the pictures of packaging/screenshots/ are published (ends with /), for the metainfo.
set(LUMISA_SCREENSHOTS_BASE "https://store.example.com/apps/screenshots/lumisa/" CACHE STRING
    "Address of the folder the screenshots of packaging/screenshots/ are published in")
foreach(address LUMISA_HOMEPAGE LUMISA_BUG_TRACKER LUMISA_SCREENSHOTS_BASE)
  # They go into XML and roff as they are.
  if(NOT ${address} MATCHES "^https://[^ <>&\"\\]+$")
    message(FATAL_ERROR "${address} is not an https address XML can hold as it is: ${${address}}")
  endif()
endforeach()
