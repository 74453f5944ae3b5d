# halvorn_library(NAME SOURCES ... DEPS ...): one static library per folder. Headers are included
# by their path from the top: "platform/engine/GameObject.h", "resources/ResMgr.h".
function(halvorn_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# halvorn_test(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest program, one CTest entry.
# Tests that cross threads carry the label "threads" so ./test also runs them under TSan.
function(halvorn_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE HALVORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              HALVORN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
                       ENVIRONMENT "HALVORN_TEST_TMP=${PROJECT_BINARY_DIR}/testtmp")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# halvorn_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program (not a test).
function(halvorn_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(HALVORN_BENCH)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  endif()
endfunction()
