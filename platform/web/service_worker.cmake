# Writes the site's service worker, SITE/sw.js, from TEMPLATE, after the rest of the site is
# built. Its cache is named after a hash of every other file of the site (names and contents):
# the same files give the same name, any changed file a new one, and a device whose worker sees
# the new name fetches the new files and drops the old ones. The pack's own hash goes in too, so
# that a new worker can tell whether the pack it kept before is still the site's.
#   cmake -DSITE=DIR -DTEMPLATE=platform/web/site/sw.js.in -P platform/web/service_worker.cmake
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${TEMPLATE}")
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DTEMPLATE=sw.js.in -P service_worker.cmake")
endif()

# emscripten's loader carries a random id of the pack at every link (used only by a cache we do
# not use): the pack's own hash in its place, so that a build of the same sources is the same.
set(LUMISA_WEB_PACK_HASH "")
if(EXISTS "${SITE}/lumisa.data")
  file(SHA256 "${SITE}/lumisa.data" LUMISA_WEB_PACK_HASH)
endif()
if(EXISTS "${SITE}/lumisa.js" AND LUMISA_WEB_PACK_HASH)
  file(READ "${SITE}/lumisa.js" loader)
  string(REGEX REPLACE "\"package_uuid\": *\"[^\"]*\""
         "\"package_uuid\": \"${LUMISA_WEB_PACK_HASH}\"" same "${loader}")
  if(NOT same STREQUAL loader)
    file(WRITE "${SITE}/lumisa.js" "${same}")
  endif()
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(listing "")
set(precached "\"./\"")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" hash)
  string(APPEND listing "${hash}  ${name}\n")
  # The pack is kept when the page first fetches it (sw.js.in), not when the worker installs.
  if(NOT name STREQUAL "lumisa.data")
    string(APPEND precached ", \"${name}\"")
  endif()
endforeach()
string(SHA256 site_hash "${listing}")
string(SUBSTRING "${site_hash}" 0 20 LUMISA_WEB_SITE_HASH)
set(LUMISA_WEB_FILES "${precached}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
