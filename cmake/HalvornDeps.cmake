# Every third-party library the project uses, as imported targets under Halvorn::.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(fmt REQUIRED)
find_package(box2d REQUIRED)
find_package(benchmark REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)

macro(halvorn_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(Halvorn::${name} ALIAS PkgConfig::${name})
endmacro()

halvorn_pkg(lua lua5.4-c++)
# lua-cjson's pkg-config entry links the C build of Lua; the program must hold exactly one Lua
# core (the C++ one, whose errors unwind C++ frames), so take the module library alone.
find_library(CJSON_LIBRARY NAMES liblua5.4-cjson.a lua5.4-cjson REQUIRED)
add_library(Halvorn::cjson UNKNOWN IMPORTED GLOBAL)
set_target_properties(Halvorn::cjson PROPERTIES IMPORTED_LOCATION ${CJSON_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES /usr/include/lua5.4)
halvorn_pkg(protobuf protobuf)
halvorn_pkg(zlib zlib)
halvorn_pkg(deflate libdeflate)
halvorn_pkg(minizip minizip)
halvorn_pkg(curl libcurl)
halvorn_pkg(pcre2 libpcre2-8)
halvorn_pkg(png libpng)
halvorn_pkg(jpeg libjpeg)
halvorn_pkg(sqlite3 sqlite3)
halvorn_pkg(fribidi fribidi)

find_program(PROTOC protoc REQUIRED)

# Standalone asio (header-only): the TCP sockets of the game-server connection.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(Halvorn::asio INTERFACE IMPORTED GLOBAL)
set_target_properties(Halvorn::asio PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ASIO_INCLUDE_DIR}
                      INTERFACE_COMPILE_DEFINITIONS "ASIO_STANDALONE;ASIO_NO_DEPRECATED")
