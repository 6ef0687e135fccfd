# Build settings, compiled into platform/settings_defaults.cpp; each has a command-line override.
set(LUMISA_PROMO_BASE "https://promo.example.com/" CACHE STRING "Promotion server base address (ends with /)")
set(LUMISA_DEVELOPER_PAGE "https://store.example.com/apps/developer?id=Lumisa" CACHE STRING "The maker's developer page in the app store")
set(LUMISA_STORE_PAGE_PREFIX "https://store.example.com/apps/details?id=" CACHE STRING "App store listing address; the store id is appended")
set(LUMISA_BANNER_UNIT_ID "ca-app-pub-0000000000000000/0000000000" CACHE STRING "Banner advert unit id")
set(LUMISA_INTERSTITIAL_UNIT_ID "ca-app-pub-0000000000000000/0000000001" CACHE STRING "Full-screen advert unit id")
configure_file(${CMAKE_CURRENT_LIST_DIR}/settings_defaults.h.in ${PROJECT_BINARY_DIR}/generated/lumisa_settings_defaults.h @ONLY)
