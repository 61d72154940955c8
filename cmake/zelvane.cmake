# Shared compile settings and the helper that declares one layer library.

add_library(zelvane_options INTERFACE)
target_compile_features(zelvane_options INTERFACE cxx_std_20)
# Designated and partial aggregate initialisation is idiomatic here.
target_compile_options(zelvane_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(ZELVANE_WERROR)
  target_compile_options(zelvane_options INTERFACE -Werror)
endif()
if(EMSCRIPTEN)
  # emscripten compiles without exceptions unless asked; the game's loaders throw and catch.
  target_compile_options(zelvane_options INTERFACE -fexceptions)
  target_link_options(zelvane_options INTERFACE -fexceptions)
endif()
if(ZELVANE_FUZZ)
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  target_compile_options(zelvane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zelvane_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZELVANE_SANITIZE)
  target_compile_options(zelvane_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zelvane_options INTERFACE -fsanitize=address,undefined)
endif()

# zelvane_layer(<target> SOURCES ... DEPS ...)
# A static library whose headers are included by their path from the repository root
# ("platform/log.h"), so that the layer a header belongs to is visible at every include.
function(zelvane_layer target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC zelvane_options ${ARG_DEPS})
endfunction()
