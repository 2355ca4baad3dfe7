# The libraries both builds make, desktop and browser alike: one per engine module, the game and
# the app. The including build first defines `blastgrid_json` (a target carrying the JSON header)
# and BLASTGRID_ZLIB (the zlib target, or empty where there is none).
#
# Every module is the folder platform/NAME, with every .cpp in it (new files are picked up at the
# next build). A module sees the headers of the modules it names and of those they name in their
# own headers, and nothing else: its include root holds only its own folder, so an include of a
# module it does not name fails to compile. PUBLIC names the modules its headers include, PRIVATE
# those only its sources use.
function(blastgrid_module name)
  cmake_parse_arguments(PARSE_ARGV 1 M "" "" "PUBLIC;PRIVATE;LIBS")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/${name}/*.cpp)
  add_library(platform_${name} STATIC ${sources})
  set(root ${CMAKE_BINARY_DIR}/modules/${name})
  file(MAKE_DIRECTORY ${root}/platform)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform/${name} ${root}/platform/${name} SYMBOLIC)
  target_include_directories(platform_${name} PUBLIC ${root})
  list(TRANSFORM M_PUBLIC PREPEND platform_)
  list(TRANSFORM M_PRIVATE PREPEND platform_)
  target_link_libraries(platform_${name} PUBLIC ${M_PUBLIC} PRIVATE ${M_PRIVATE} ${M_LIBS})
endfunction()

# From the ground up. The store and the sound and picture codecs stand alone; the world (core)
# owns the physics, audio, input and rendering of its objects while they act on those objects,
# so those five are linked as one group (a cycle of static libraries, which the linker is given
# twice).
blastgrid_module(store)
blastgrid_module(core PUBLIC audio input render physics PRIVATE store ads)
target_link_libraries(platform_core PUBLIC blastgrid_json)
blastgrid_module(physics PUBLIC core)
blastgrid_module(audio PRIVATE core)
blastgrid_module(render PUBLIC core input LIBS ${BLASTGRID_ZLIB})
blastgrid_module(input PUBLIC core PRIVATE render)
blastgrid_module(ads PUBLIC core PRIVATE input render)
blastgrid_module(headless PUBLIC core audio PRIVATE render)

# What game code may use: the engine without a platform backend.
add_library(platform INTERFACE)
target_link_libraries(platform INTERFACE platform_core platform_physics platform_render
                      platform_audio platform_input platform_store platform_ads platform_headless)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_include_directories(game PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(game PUBLIC platform)
target_compile_definitions(game PUBLIC BLASTGRID_CONTENT_DIR="${BLASTGRID_CONTENT_DIR}")

file(GLOB APP_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER APP_LIB_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(app STATIC ${APP_LIB_SOURCES})
target_link_libraries(app PUBLIC game)
