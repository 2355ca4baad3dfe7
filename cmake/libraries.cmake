# The libraries both builds make, desktop and browser alike: one per engine module, the game and
# the app. The including build first defines `blastgrid_json` (a target carrying the JSON header)
# and BLASTGRID_ZLIB (the zlib target, or empty where there is none).
#
# Every module is the folder platform/NAME, with every .cpp in it (new files are picked up at the
# next build). A module sees the headers of the modules it names and of those they name in their
# own headers, and nothing else: its include root holds only its own folder, so an include of a
# module it does not name fails to compile. PUBLIC names the modules its headers include, PRIVATE
# those only its sources use. A module of headers alone (an interface) builds nothing.
function(blastgrid_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "" "PUBLIC;PRIVATE;LIBS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/${name}/*.cpp)
  set(root ${CMAKE_BINARY_DIR}/modules/${name})
  file(MAKE_DIRECTORY ${root}/platform)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/${name} ${root}/platform/${name} SYMBOLIC)
  list(TRANSFORM M_PUBLIC PREPEND platform_)
  list(TRANSFORM M_PRIVATE PREPEND platform_)
  if(NOT sources)
    add_library(platform_${name} INTERFACE)
    target_include_directories(platform_${name} INTERFACE ${root})
    target_link_libraries(platform_${name} INTERFACE ${M_PUBLIC})
    return()
  endif()
  add_library(platform_${name} STATIC ${sources})
  target_include_directories(platform_${name} PUBLIC ${root})
  target_link_libraries(platform_${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE} ${M_LIBS})
endfunction()

# From the ground up: each module names only modules listed before it, so an include that runs up
# the list does not compile.
#
# The base is what every module uses: math, handles, the field visitor, numbers, random, trace,
# resources, the screen. The store, the advertising client's interface and the three systems that
# know no objects stand on it: sound making (synthesis, devices, the worker), pictures (sprites,
# UI controls' data, draw lists, the rasterizer, PNG) and input events. The world (core) owns the
# objects and everything that acts on them: behaviours, routines, templates, scenes, physics,
# audio sources and the routing of input to controls. On the world stand the view (the UI laid
# out in the window and the world turned into a picture, which the app asks for; the world never
# does), the backends and the game's own adverts.
blastgrid_module(base)
target_link_libraries(platform_base PUBLIC blastgrid_json)
blastgrid_module(store)
blastgrid_module(ads)
blastgrid_module(audio PUBLIC base)
blastgrid_module(render PUBLIC base LIBS ${BLASTGRID_ZLIB})
blastgrid_module(input PUBLIC base)
blastgrid_module(core PUBLIC base audio render input PRIVATE store ads)
blastgrid_module(view PUBLIC core render)
blastgrid_module(headless PUBLIC core audio PRIVATE render)
blastgrid_module(local_ads PUBLIC core ads PRIVATE render)

# What game code may use: the engine without a platform backend.
add_library(platform INTERFACE)
target_link_libraries(platform INTERFACE platform_base platform_store platform_ads platform_audio
                      platform_render platform_input platform_core platform_view platform_headless
                      platform_local_ads)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(game PUBLIC platform)
target_compile_definitions(game PUBLIC BLASTGRID_CONTENT_DIR="${BLASTGRID_CONTENT_DIR}")

file(GLOB APP_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER APP_LIB_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(app STATIC ${APP_LIB_SOURCES})
target_link_libraries(app PUBLIC game)
