# Shared build helpers. Sources are always listed explicitly by the callers.

# Module code keeps its literals in GBK, the code page the server and the
# vouchers expect; sources stay UTF-8.
set(KV_GBK_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
if(KV_FUZZ)
  # clang knows no execution charset but UTF-8; the fuzzed parsers hold no
  # Chinese literals.
  set(KV_GBK_FLAGS "")
endif()

if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# kv_gbk(target): compile the target's sources with GBK literals.
function(kv_gbk target)
  target_compile_options(${target} PRIVATE ${KV_GBK_FLAGS})
endfunction()

# kv_library(name SOURCES ... [LIBS ...]): a static, position-independent part
# of the module, compiled with GBK literals and hidden symbols.
function(kv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${name} PRIVATE KV_BUILDING_MODULE)
  kv_gbk(${name})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# kv_test(file [LIBS ...]): one GoogleTest executable per test file, registered
# with CTest under the file's folder and name (core/QLIniPlusTest ...).
function(kv_test file)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(target test_${dir}_${stem})
  add_executable(${target} ${file})
  kv_gbk(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${dir}/${stem} COMMAND ${target})
  set_tests_properties(${dir}/${stem} PROPERTIES ENVIRONMENT "KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KV_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# kv_bench(file [LIBS ...]): one Google Benchmark executable per file, in
# build/bin/bench/. Run them by hand; they are not tests.
function(kv_bench file)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(stem ${file} NAME_WE)
  add_executable(bench_${stem} ${file})
  kv_gbk(bench_${stem})
  find_package(benchmark REQUIRED)
  target_link_libraries(bench_${stem} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  set_target_properties(bench_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/bench)
endfunction()
