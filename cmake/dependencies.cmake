# Every outside library comes from Debian's packages (scripts/install-deps), or, for the
# browser build, from the prefix that scripts/build-web-deps fills.

if(EMSCRIPTEN)
  # SDL2_image's package config asks for libpng whenever PNG is on, even when its stb backend
  # decodes PNG itself (as in the browser build); an empty target answers for it.
  if(NOT TARGET PNG::PNG)
    add_library(PNG::PNG INTERFACE IMPORTED)
  endif()
endif()

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
# The menus' wheels: bodies, drag and springs (Box2D 2.4).
find_package(box2d 2.4 REQUIRED CONFIG)

# The preference store (SQLite) and the protected credentials (OpenSSL's libcrypto), in every
# build; the HTTP client is curl natively and the browser's fetch in the web build.
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
if(NOT EMSCRIPTEN)
  find_package(CURL REQUIRED)
  # The device key in the desktop session's Secret Service (GNOME Keyring, KWallet) when the
  # library is there; without it (and in the browser) the key lives in a file only.
  find_package(PkgConfig)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(LIBSECRET IMPORTED_TARGET libsecret-1)
  endif()
endif()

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

# Natively, fmt's compiled part (platform/fmt.cpp), SQLite and libgif are linked into the
# programs from their archives rather than loaded with them: each shared library costs every
# start a few tenths of a millisecond of mapping and relocating. The browser build links its
# own static builds of them anyway.
if(EMSCRIPTEN)
  set(ZELVANE_FMT fmt::fmt)
  set(ZELVANE_SQLITE3 SQLite::SQLite3)
else()
  add_library(zelvane_fmt INTERFACE)
  target_include_directories(zelvane_fmt SYSTEM INTERFACE
    $<TARGET_PROPERTY:fmt::fmt,INTERFACE_INCLUDE_DIRECTORIES>)
  set(ZELVANE_FMT zelvane_fmt)
  # <out> names the archive's target when the archive is there, else the shared <fallback>.
  function(zelvane_archive out archive includes links fallback)
    find_library(ZELVANE_${out}_ARCHIVE NAMES ${archive})
    if(ZELVANE_${out}_ARCHIVE)
      add_library(zelvane_archive_${out} STATIC IMPORTED GLOBAL)
      set_target_properties(zelvane_archive_${out} PROPERTIES
        IMPORTED_LOCATION ${ZELVANE_${out}_ARCHIVE}
        INTERFACE_INCLUDE_DIRECTORIES "${includes}"
        INTERFACE_LINK_LIBRARIES "${links}")
      set(ZELVANE_${out} zelvane_archive_${out} PARENT_SCOPE)
    else()
      set(ZELVANE_${out} ${fallback} PARENT_SCOPE)
    endif()
  endfunction()
  zelvane_archive(SQLITE3 libsqlite3.a "${SQLite3_INCLUDE_DIRS}" "m;${CMAKE_DL_LIBS}"
    SQLite::SQLite3)
  find_package(GIF REQUIRED)
  zelvane_archive(GIF libgif.a "${GIF_INCLUDE_DIRS}" "" GIF::GIF)
endif()

if(ZELVANE_TESTS)
  find_package(GTest REQUIRED)
  # Loopback HTTP servers for the HTTP client's and the content store's tests.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(ZELVANE_BENCH AND NOT EMSCRIPTEN)
  find_package(benchmark REQUIRED)
endif()
