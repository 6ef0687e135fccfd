# The app's floors (docs/architecture.md): each folder is one library that sees only its own
# headers and those of the floors it links. A folder's headers are reached through a directory of
# its own under the build tree that holds just a link to the folder, so an include of a floor that
# is not linked finds no file and the build stops there.
set(LUMISA_FLOORS_DIR ${PROJECT_BINARY_DIR}/floors)

# lumisa_floor(NAME [DEPENDS floor...] [SOURCES file...]): the library lumisa_NAME from the
# folder NAME (every .cpp in it unless SOURCES is given), linked to lumisa_DEP for each DEPENDS.
function(lumisa_floor name)
  cmake_parse_arguments(F "" "" "DEPENDS;SOURCES" ${ARGN})
  set(root ${LUMISA_FLOORS_DIR}/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  endif()
  if(F_SOURCES)
    set(sources ${F_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${name}/*.cpp)
  endif()
  add_library(lumisa_${name} STATIC ${sources})
  target_include_directories(lumisa_${name} PUBLIC ${root})
  target_compile_features(lumisa_${name} PUBLIC cxx_std_20)
  foreach(dep IN LISTS F_DEPENDS)
    target_link_libraries(lumisa_${name} PUBLIC lumisa_${dep})
  endforeach()
endfunction()
