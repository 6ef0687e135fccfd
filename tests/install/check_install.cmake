# Installs the build at BUILD_DIR into STAGE (as DESTDIR, prefix /usr) and checks what landed.
if(NOT EXISTS "${PACK}/manifest.json")
  message("SKIPPED: no asset pack at ${PACK}")
  return()
endif()
file(REMOVE_RECURSE "${STAGE}")
set(prefix /usr)
set(root "${STAGE}${prefix}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}\n${err}")
endif()

set(bin "${root}/${BINDIR}/lumisa")
set(installed_pack "${root}/${DATADIR}/lumisa/pack")
foreach(file
    "${bin}"
    "${installed_pack}/manifest.json"
    "${installed_pack}/NOTICE"
    "${root}/${DATADIR}/applications/${APP_ID}.desktop"
    "${root}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
    "${root}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg"
    "${root}/${DATADIR}/icons/hicolor/48x48/apps/${APP_ID}.png"
    "${root}/${DATADIR}/icons/hicolor/256x256/apps/${APP_ID}.png"
    "${root}/${MANDIR}/man1/lumisa.1"
    "${root}/${DOCDIR}/LICENSE"
    "${root}/${DOCDIR}/NEWS")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS "${installed_pack}/.stamps")
  message(FATAL_ERROR "the pack builder's stamps were installed with the pack")
endif()
# Every file the pack's manifest names is there.
file(READ "${installed_pack}/manifest.json" manifest)
string(REGEX MATCHALL "\"file\": *\"[^\"]+\"" named "${manifest}")
list(LENGTH named named_count)
if(named_count LESS 100)
  message(FATAL_ERROR "the installed manifest names only ${named_count} files")
endif()
foreach(entry IN LISTS named)
  string(REGEX REPLACE "\"file\": *\"([^\"]+)\"" "\\1" name "${entry}")
  if(NOT EXISTS "${installed_pack}/${name}")
    message(FATAL_ERROR "the installed pack lacks ${name}")
  endif()
endforeach()

# The desktop entry starts the installed program with the installed icon.
file(READ "${root}/${DATADIR}/applications/${APP_ID}.desktop" desktop)
if(NOT desktop MATCHES "\nExec=lumisa\n" OR NOT desktop MATCHES "\nIcon=${APP_ID}\n")
  message(FATAL_ERROR "the desktop entry does not start lumisa with its icon:\n${desktop}")
endif()

# Named and summed up in every language the app speaks.
foreach(lang ar fr ur tr id)
  if(NOT desktop MATCHES "\nName\\[${lang}\\]=" OR NOT desktop MATCHES "\nComment\\[${lang}\\]=")
    message(FATAL_ERROR "the desktop entry has no name or comment in ${lang}")
  endif()
endforeach()

# One version everywhere: the program, the metainfo's release, the manual page, the news.
file(READ "${root}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml" metainfo)
file(READ "${root}/${MANDIR}/man1/lumisa.1" man)
file(STRINGS "${root}/${DOCDIR}/NEWS" news_first LIMIT_COUNT 1)
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metainfo's release is not ${VERSION}")
endif()
foreach(lang ar fr ur tr id)
  if(NOT metainfo MATCHES "<name xml:lang=\"${lang}\">"
     OR NOT metainfo MATCHES "<summary xml:lang=\"${lang}\">")
    message(FATAL_ERROR "the metainfo has no name or summary in ${lang}")
  endif()
endforeach()
# The manual page names every language the app speaks under --lang.
foreach(lang en ar fr ur tr id)
  if(NOT man MATCHES "\n\\.B ${lang}\n\\([A-Z][a-z]+\\)")
    message(FATAL_ERROR "the manual page does not list the language ${lang}")
  endif()
endforeach()
if(NOT metainfo MATCHES "<content_rating type=\"oars-1\\.1\"")
  message(FATAL_ERROR "the metainfo has no OARS content rating")
endif()
if(NOT man MATCHES "\"lumisa ${VERSION}\"")
  message(FATAL_ERROR "the manual page is not of version ${VERSION}")
endif()
if(NOT news_first MATCHES "^Lumisa ${VERSION} ")
  message(FATAL_ERROR "NEWS does not begin with version ${VERSION}: ${news_first}")
endif()

# The validators of the desktop and of AppStream, where the machine has them.
find_program(desktop_validate desktop-file-validate)
if(desktop_validate)
  execute_process(COMMAND ${desktop_validate} "${root}/${DATADIR}/applications/${APP_ID}.desktop"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}${err}")
  endif()
endif()
find_program(appstreamcli appstreamcli)
if(appstreamcli)
  execute_process(COMMAND ${appstreamcli} validate --no-net
                          "${root}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${out}${err}")
  endif()
endif()
find_program(groff groff)
if(groff)
  execute_process(COMMAND ${groff} -man -ww -z "${root}/${MANDIR}/man1/lumisa.1"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT "${err}" STREQUAL "")
    message(FATAL_ERROR "groff finds fault with the manual page:\n${err}")
  endif()
endif()

# The installed program, on its own pack, with a script that takes a second of fake time.
set(script "${STAGE}/tiny.lumisa")
file(WRITE "${script}" "wait 1\n")
function(run_installed)
  cmake_parse_arguments(R "" "" "ARGS" ${ARGN})
  execute_process(COMMAND "${bin}" ${R_ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 60 WORKING_DIRECTORY "${STAGE}")
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_installed(ARGS --version)
if(NOT status EQUAL 0 OR NOT out MATCHES "^lumisa ${VERSION}\nCopyright \\(c\\) [0-9]+ "
   OR NOT out MATCHES "MIT licence" OR NOT out MATCHES "CC BY-SA 4\\.0")
  message(FATAL_ERROR "installed lumisa --version: ${status}\n${out}${err}")
endif()
# Every option the program knows is in its manual page, -h among them, and the script commands and
# trace lines of docs/automation.md are in its SCRIPTS and TRACE sections.
run_installed(ARGS --help)
if(NOT out MATCHES "\n  -h, --help ")
  message(FATAL_ERROR "--help does not list -h:\n${out}")
endif()
string(REGEX MATCHALL "--?[a-z-]+" options "${out}")
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
  string(REPLACE "-" "\\\\-" in_roff "${option}")
  if(NOT man MATCHES "${in_roff}")
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()
string(REGEX MATCH "\n\\.SH SCRIPTS\n.*\n\\.SH EXIT STATUS\n" man_scripts "${man}")
file(STRINGS "${SOURCE_DIR}/docs/automation.md" table_rows REGEX "^\\| `[a-z]")
set(words "")
foreach(row IN LISTS table_rows)
  string(REGEX REPLACE "^\\| ([^|]*) \\|.*" "\\1" first_cell "${row}")
  string(REGEX MATCHALL "`[a-z][a-z-]*" names "${first_cell}")
  list(APPEND words ${names})
endforeach()
list(TRANSFORM words REPLACE "^`" "")
list(REMOVE_DUPLICATES words)
list(LENGTH words word_count)
if(word_count LESS 20)
  message(FATAL_ERROR "found only ${word_count} commands and trace lines in docs/automation.md")
endif()
foreach(word IN LISTS words)
  string(REPLACE "-" "\\\\-" in_roff "${word}")
  # A word of its own: after a space, a quote or a font change (\fP), and before a space or quote.
  if(NOT man_scripts MATCHES "([ \n\"]|\\\\f[BIPR])${in_roff}[ \n\"]")
    message(FATAL_ERROR "the manual page's SCRIPTS and TRACE do not describe `${word}`")
  endif()
endforeach()
if(NOT EXISTS "${root}/${DOCDIR}/automation.md")
  message(FATAL_ERROR "docs/automation.md, which the manual page names, is not installed")
endif()

run_installed(ARGS --headless --script "${script}" --trace -)
if(NOT status EQUAL 0 OR NOT out MATCHES " enter TitleScreen title\n")
  message(FATAL_ERROR "the installed lumisa did not start on its pack: ${status}\n${out}${err}")
endif()

# Without its installed pack it must say so rather than run on the build's pack.
file(RENAME "${installed_pack}/manifest.json" "${installed_pack}/manifest.json.away")
run_installed(ARGS --headless --script "${script}" --trace -)
string(FIND "${err}" "no asset pack found; looked in:\n  ${installed_pack}\n" first_looked_at)
if(NOT status EQUAL 1 OR first_looked_at EQUAL -1)
  message(FATAL_ERROR "with no installed pack, the installed lumisa ran or looked elsewhere first: "
                      "${status}\n${out}${err}")
endif()
string(FIND "${err}" "${PACK}" build_pack_at)
if(NOT build_pack_at EQUAL -1)
  message(FATAL_ERROR "the installed lumisa looked at the build's pack:\n${err}")
endif()
file(REMOVE_RECURSE "${STAGE}")
