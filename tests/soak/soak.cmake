# The soak (make soak): the game played over every level and bonus stage for hours of game time,
# its invariants checked on every frame. A short one runs in the suite, one test per area.
add_library(soak_harness STATIC tests/soak/play.cpp tests/soak/invariants.cpp
            tests/soak/report.cpp tests/soak/random_driver.cpp tests/soak/bot_driver.cpp)
target_include_directories(soak_harness PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(soak_harness PUBLIC app)

# The heap is measured by the counting allocator, which must be part of the program itself.
add_executable(blastgrid_soak tests/soak/soak_main.cpp tests/alloc/heap_count.cpp)
target_link_libraries(blastgrid_soak PRIVATE soak_harness)
set_target_properties(blastgrid_soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_executable(soak_tests tests/soak/invariants_test.cpp tests/alloc/heap_count.cpp)
target_link_libraries(soak_tests PRIVATE soak_harness GTest::gtest_main)
gtest_discover_tests(soak_tests DISCOVERY_TIMEOUT 60)

# The short soak: half a minute of the bot on each stage of an area (four and a half minutes of
# game time an area, about a second), and six hundred reloads of the play scene on Area 2 with
# the heap watched over the second half of them (about ten seconds). The sanitizer build, ten times slower, plays a fifth of
# a minute a stage and a hundred reloads.
if(BLASTGRID_SANITIZE)
  set(SOAK_STAGE_MINUTES 0.2)
  set(SOAK_RELOADS 100)
else()
  set(SOAK_STAGE_MINUTES 0.5)
  set(SOAK_RELOADS 600)
endif()
foreach(area 1 2 3 4 5 6)
  add_test(NAME soak.area${area}
           COMMAND blastgrid_soak --stages ${area} --minutes-per-stage ${SOAK_STAGE_MINUTES}
                   --reloads 0 --jobs 1)
endforeach()
add_test(NAME soak.reloads COMMAND blastgrid_soak --hours 0 --stages 2 --reloads ${SOAK_RELOADS}
                                   --reload-frames 60 --jobs 1)
set_tests_properties(soak.reloads PROPERTIES TIMEOUT 600)
