# Every outside library comes from Debian's packages (scripts/install-deps), or, for the
# browser build, from the prefix that scripts/build-web-deps fills.

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)

if(TARGET SDL2_image::SDL2_image)
  set(ZELVANE_SDL2_IMAGE SDL2_image::SDL2_image)
else()
  set(ZELVANE_SDL2_IMAGE SDL2_image::SDL2_image-static)
endif()
if(TARGET SDL2_ttf::SDL2_ttf)
  set(ZELVANE_SDL2_TTF SDL2_ttf::SDL2_ttf)
else()
  set(ZELVANE_SDL2_TTF SDL2_ttf::SDL2_ttf-static)
endif()

if(ZELVANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZELVANE_BENCH AND NOT EMSCRIPTEN)
  find_package(benchmark REQUIRED)
endif()
