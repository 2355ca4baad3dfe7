# The browser build, configured through emcmake (`make web`): the same engine, game and app as
# the desktop, with platform/web in place of SDL. Nothing is downloaded: Debian's emscripten, and
# the JSON header that Debian's nlohmann-json3-dev installs.
include(CheckIncludeFileCXX)

add_compile_options(-Wall -Wextra -fexceptions -mtail-call)
if(BLASTGRID_WERROR)
  add_compile_options(-Werror)
endif()
# Routines that await routines hand over by tail call; exceptions carry content errors.
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)

# The toolchain's library may lack <coroutine>: our own small one stands in.
set(CMAKE_REQUIRED_FLAGS "-std=c++20")
check_include_file_cxx(coroutine BLASTGRID_HAS_COROUTINE)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT BLASTGRID_HAS_COROUTINE)
  include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
endif()

# The JSON library is one header; the sysroot cannot see /usr/include, so it gets a folder of
# its own that holds only that header's directory.
find_path(BLASTGRID_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BLASTGRID_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(BLASTGRID_WEB_HEADERS ${CMAKE_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${BLASTGRID_WEB_HEADERS})
file(CREATE_LINK ${BLASTGRID_JSON_INCLUDE}/nlohmann ${BLASTGRID_WEB_HEADERS}/nlohmann SYMBOLIC)
add_library(blastgrid_json INTERFACE)
target_include_directories(blastgrid_json SYSTEM INTERFACE ${BLASTGRID_WEB_HEADERS})
# Pictures are written with stored blocks: no zlib here.
set(BLASTGRID_ZLIB "")

set(BLASTGRID_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")

# The engine's modules, the game and the app, as on the desktop.
include(cmake/libraries.cmake)

# Nothing is installed from here: the node runner reads the source tree's content (an absolute
# path wins over the program's folder), and the page its own copy in /content.
target_compile_definitions(app PRIVATE BLASTGRID_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                       BLASTGRID_INSTALLED_CONTENT="${BLASTGRID_CONTENT_DIR}")

# For node: the headless runner on the real file system, to compare its traces with the
# desktop build's.
add_executable(blastgrid-headless app/web/headless_main.cpp)
target_link_libraries(blastgrid-headless PRIVATE app)
target_link_options(blastgrid-headless PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set_target_properties(blastgrid-headless PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The page: the game on a canvas, played by touch, mouse or keys (app/web/page/index.html).
blastgrid_module(web PUBLIC core audio PRIVATE render)

set(BLASTGRID_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
file(GLOB_RECURSE BLASTGRID_CONTENT_FILES CONFIGURE_DEPENDS ${BLASTGRID_CONTENT_DIR}/*)
add_executable(blastgrid app/web/page_main.cpp)
target_link_libraries(blastgrid PRIVATE app platform_web)
target_link_options(blastgrid PRIVATE
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_blastgrid_frame,_blastgrid_pause,_blastgrid_state,_blastgrid_rect,_blastgrid_screenshot,_bgweb_pointer,_bgweb_key"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS"
  --js-library ${BLASTGRID_WEB_LIBRARY}
  --preload-file ${BLASTGRID_CONTENT_DIR}@/content)
set_target_properties(blastgrid PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      LINK_DEPENDS "${BLASTGRID_WEB_LIBRARY};${BLASTGRID_CONTENT_FILES}")

# The page's own files beside the game: the page, its manifest, icons and offline worker.
file(GLOB BLASTGRID_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/page/*)
add_custom_target(page ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BLASTGRID_PAGE_FILES} ${CMAKE_BINARY_DIR}
  DEPENDS ${BLASTGRID_PAGE_FILES}
  COMMENT "Copying the page")
