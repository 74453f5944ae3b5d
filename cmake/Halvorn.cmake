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

# halvorn_folder(NAME DEPS ... [TEST_DEPS ...] [SUBDIRS ...] [EXCLUDE regex ...]): the usual folder. Library NAME from the folder's
# *.cpp (and one level of subfolders other than test/), tests NAME_tests from test/*_test.cpp, and
# tests NAME_threads_tests (label "threads") from test/*_threads_test.cpp when there are any.
function(halvorn_folder name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  foreach(sub ${A_SUBDIRS})
    file(GLOB subsrcs CONFIGURE_DEPENDS ${dir}/${sub}/*.cpp)
    list(APPEND srcs ${subsrcs})
  endforeach()
  if(NOT srcs)
    # A folder still being written: an empty library keeps its dependents linking.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// no sources yet\n")
    endif()
    set(srcs ${stub})
  endif()
  halvorn_library(${name} SOURCES ${srcs} DEPS ${A_DEPS})
  file(GLOB all_tests CONFIGURE_DEPENDS ${dir}/test/*_test.cpp)
  file(GLOB thread_tests CONFIGURE_DEPENDS ${dir}/test/*_threads_test.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${dir}/test/support/*.cpp)
  set(plain_tests ${all_tests})
  if(thread_tests)
    list(REMOVE_ITEM plain_tests ${thread_tests})
  endif()
  if(plain_tests)
    halvorn_test(${name}_tests SOURCES ${plain_tests} ${test_support} DEPS ${name} ${A_TEST_DEPS})
  endif()
  if(thread_tests)
    halvorn_test(${name}_threads_tests SOURCES ${thread_tests} ${test_support} DEPS ${name} ${A_TEST_DEPS}
                 LABELS threads)
  endif()
endfunction()
