# Build settings, compiled into platform/settings_defaults.cpp; each has a command-line override or
# is used as given. None of them is a secret.

# Empty: no promotion server is configured, so the exit panel sends no request and its slots
# behave as with no network. A demonstration points it at scripts/serve-promo.sh.
set(LUMISA_PROMO_BASE "" CACHE STRING "Promotion server base address (ends with /); empty for none")
set(LUMISA_DEVELOPER_PAGE "https://store.example.com/apps/developer?id=Lumisa" CACHE STRING "The maker's developer page in the app store")
set(LUMISA_STORE_PAGE_PREFIX "https://store.example.com/apps/details?id=" CACHE STRING "App store listing address; the store id is appended")
set(LUMISA_BANNER_UNIT_ID "ca-app-pub-0000000000000000/0000000000" CACHE STRING "Banner advert unit id")
set(LUMISA_INTERSTITIAL_UNIT_ID "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Full-screen advert unit id")

# The store ids of the cross-promotion banners' entries, one per entry in the order of the entries.
set(LUMISA_STORE_IDS_ADRandom1_145 "org.lumisa.letters;org.lumisa.numbers;org.lumisa.colours;org.lumisa.shapes;org.lumisa.animals;org.lumisa.stories;org.lumisa.songs;org.lumisa.puzzles;org.lumisa.drawing;org.lumisa.counting;org.lumisa.opposites;org.lumisa.fruits;org.lumisa.planets;org.lumisa.seasons;org.lumisa.weather;org.lumisa.ocean;org.lumisa.farm;org.lumisa.memory;org.lumisa.maze;org.lumisa.dottodot;org.lumisa.clock;org.lumisa.words;org.lumisa.tracing;org.lumisa.bedtime;org.lumisa.manners;org.lumisa.alphabet;org.lumisa.bubbles;org.lumisa.music;org.lumisa.garden"
    CACHE STRING "Store ids of the 29 entries of banner ADRandom1_145")
set(LUMISA_STORE_IDS_ADRandom2_143 "org.lumisa.prayertimes;org.lumisa.wudusteps;org.lumisa.arabicletters;org.lumisa.duas;org.lumisa.fivepillars;org.lumisa.ramadan;org.lumisa.eidfun;org.lumisa.kindwords;org.lumisa.prophets;org.lumisa.masjid;org.lumisa.hajjtrip"
    CACHE STRING "Store ids of the 11 entries of banner ADRandom2_143")
set(LUMISA_STORE_IDS_ADRandom4_147 "org.lumisa.spelling;org.lumisa.rhymes;org.lumisa.dinosaurs;org.lumisa.space;org.lumisa.trains;org.lumisa.cooking;org.lumisa.insects;org.lumisa.birds;org.lumisa.rainbow;org.lumisa.picnic"
    CACHE STRING "Store ids of the 10 entries of banner ADRandom4_147")
set(LUMISA_STORE_IDS_ADRandom5_149 "org.lumisa.starsnight"
    CACHE STRING "Store id of the one entry of banner ADRandom5_149")

# Each list becomes a C++ initializer, checked against the banner table; a store id is a package
# name, so nothing else may be in it.
file(STRINGS ${PROJECT_SOURCE_DIR}/catalogue/banner_table.def banner_rows REGEX "^BANNER\\(")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/catalogue/banner_table.def)
set(LUMISA_BANNER_STORE_IDS_INIT "")
foreach(row IN LISTS banner_rows)
  if(NOT row MATCHES "^BANNER\\(([A-Za-z0-9_]+), ([0-9]+), [A-Za-z0-9_]+\\)$")
    message(FATAL_ERROR "catalogue/banner_table.def: cannot read the row \"${row}\"")
  endif()
  set(banner ${CMAKE_MATCH_1})
  set(entries ${CMAKE_MATCH_2})
  if(NOT DEFINED LUMISA_STORE_IDS_${banner})
    message(FATAL_ERROR "banner ${banner} has no LUMISA_STORE_IDS_${banner}")
  endif()
  set(ids "${LUMISA_STORE_IDS_${banner}}")
  list(LENGTH ids count)
  if(NOT count EQUAL entries)
    message(FATAL_ERROR "LUMISA_STORE_IDS_${banner} holds ${count} store ids; the banner has ${entries} entries")
  endif()
  set(initializer "")
  foreach(id IN LISTS ids)
    if(NOT id MATCHES "^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$")
      message(FATAL_ERROR "LUMISA_STORE_IDS_${banner}: \"${id}\" is not a store id")
    endif()
    string(APPEND initializer "\"${id}\", ")
  endforeach()
  string(APPEND LUMISA_BANNER_STORE_IDS_INIT "{\"${banner}\", {${initializer}}}, ")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/settings_defaults.h.in ${PROJECT_BINARY_DIR}/generated/lumisa_settings_defaults.h @ONLY)
