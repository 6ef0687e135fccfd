# The app's floors (docs/architecture.md): each folder is one library that sees only its own
# headers and those of the floors it links. A folder's headers are reached through a directory of
# its own under the build tree that holds just a link to the folder, so an include of a floor that
# is not linked finds no file and the build stops there.
set(LUMISA_FLOORS_DIR ${PROJECT_BINARY_DIR}/floors)

# lumisa_floor(NAME [TARGET target] [DEPENDS floor...] [SOURCES file...]): the library from the
# folder NAME (every .cpp in it unless SOURCES is given), named lumisa_NAME with '/' as '_' unless
# TARGET names it, linked to the floor of each DEPENDS. A folder below another floor's (the
# platform's libraries, the backends) is a floor of its own: its parent's link does not reach it.
function(lumisa_floor name)
  cmake_parse_arguments(F "" "TARGET" "DEPENDS;SOURCES" ${ARGN})
  string(REPLACE "/" "_" flat ${name})
  set(root ${LUMISA_FLOORS_DIR}/${flat})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  endif()
  if(F_SOURCES)
    set(sources ${F_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  endif()
  if(F_TARGET)
    set(target ${F_TARGET})
  else()
    set(target lumisa_${flat})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  target_compile_features(${target} PUBLIC cxx_std_20)
  foreach(dep IN LISTS F_DEPENDS)
    string(REPLACE "/" "_" dep ${dep})
    target_link_libraries(${target} PUBLIC lumisa_${dep})
  endforeach()
endfunction()
