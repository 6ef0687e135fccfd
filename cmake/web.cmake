# The browser build (and the headless build run under node), compiled with emscripten: included by
# the top-level CMakeLists.txt in place of the host's packages. Emscripten's compiler must never see
# the host's include folder (its headers would win over emscripten's libc), so the two headers we
# take from Debian are copied into a folder of their own: nlohmann's json and libsndfile's header
# (for its types only: the web build decodes no sound itself).
set(LUMISA_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(LUMISA_BUILD_BENCH OFF CACHE BOOL "" FORCE)

set(LUMISA_WEB_HOST_INCLUDE "/usr/include" CACHE PATH "Where nlohmann/ and sndfile.h are taken from")
set(_web_include ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_web_include})
file(COPY ${LUMISA_WEB_HOST_INCLUDE}/nlohmann DESTINATION ${_web_include})
file(COPY ${LUMISA_WEB_HOST_INCLUDE}/sndfile.h DESTINATION ${_web_include})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_web_include})
add_library(lumisa_host_headers INTERFACE)
target_include_directories(lumisa_host_headers INTERFACE ${_web_include})
# One thread: nothing here starts one, and the locks are emscripten's no-op ones.
add_library(Threads::Threads INTERFACE IMPORTED)

add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# stb_image, which emscripten builds with -sSTB_IMAGE=1, decodes the pack's pictures in wasm.
file(COPY ${EMSCRIPTEN_ROOT_PATH}/third_party/stb_image.h DESTINATION ${_web_include})
