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
  # What every test runs with (and the programs it starts inherit): a fault
  # fails the test, a leak at exit too, except the libraries' own leaks that
  # tests/sanitizers/lsan.supp names.
  set(KV_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# kv_test_environment(test VAR=VALUE ...): the environment a test runs in,
# with the sanitizers' options in a sanitizer build.
function(kv_test_environment test)
  set(environment ${ARGN} ${KV_SANITIZER_ENVIRONMENT})
  if(environment)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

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

# The shared libraries a test may load at run time, by the name kv_test's
# SERVICES option gives them: each entry is MACRO=target, the macro holding
# the path of the target's file in the test's source.
set(KV_TEST_SERVICE_fake KV_FAKE_SERVICES=kvtest_services)  # tests/comm/FakeServices.cpp
set(KV_TEST_SERVICE_sysc KV_SYSC_LIBRARY=kv_sysc)
set(KV_TEST_SERVICE_crypt KV_CRYPT_LIBRARY=kv_crypt)
set(KV_TEST_SERVICE_ldb KV_LDB_LIBRARY=kv_ldb)
set(KV_TEST_SERVICE_qlcom KV_QLCOM_LIBRARY=QLCom)
set(KV_TEST_SERVICE_excel KV_EXCEL_LIBRARY=kv_excel)
set(KV_TEST_SERVICE_filemanage KV_FILEMANAGE_LIBRARY=kv_filemanage)
set(KV_TEST_SERVICE_qlprint KV_QLPRINT_LIBRARY=kv_qlprint)
# Libraries that lack one entry (tests/module/PartialLibraries.cpp).
set(KV_TEST_SERVICE_partial KV_PARTIAL_SYSC_LIBRARY=kv_test_partial_sysc
  KV_PARTIAL_CRYPT_LIBRARY=kv_test_partial_crypt)
# The loader's test libraries (tests/platform).
set(KV_TEST_SERVICE_named KV_TEST_NAMED_LIBRARY=kv_test_named_library)
set(KV_TEST_SERVICE_ordinal KV_TEST_ORDINAL_LIBRARY=kv_test_ordinal_library)
set(KV_TEST_SERVICE_kvtool KV_KVTOOL=kvtool)

# kv_test_services(target service ...): builds the services before the test
# and hands it their paths (ldb also brings KV_MESSAGES_SOURCE, the texts
# an installation of the resource library is made from).
function(kv_test_services target)
  foreach(service ${ARGN})
    if(NOT DEFINED KV_TEST_SERVICE_${service})
      message(FATAL_ERROR "${target}: no test service named ${service}")
    endif()
    foreach(entry ${KV_TEST_SERVICE_${service}})
      string(REPLACE "=" ";" pair ${entry})
      list(GET pair 0 macro)
      list(GET pair 1 library)
      target_compile_definitions(${target} PRIVATE ${macro}="$<TARGET_FILE:${library}>")
      add_dependencies(${target} ${library})
    endforeach()
    if(service STREQUAL "ldb")
      target_compile_definitions(${target} PRIVATE
        KV_MESSAGES_SOURCE="${CMAKE_SOURCE_DIR}/data/messages/messages.tsv")
    endif()
  endforeach()
endfunction()

# kv_test(file [LIBS ...] [SERVICES ...]): one GoogleTest executable per test
# file, registered with CTest under the file's folder and name
# (core/QLIniPlusTest ...). SERVICES: the shared libraries it loads, by the
# names above.
function(kv_test file)
  cmake_parse_arguments(ARG "" "" "LIBS;SERVICES" ${ARGN})
  get_filename_component(stem ${file} NAME_WE)
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(target test_${dir}_${stem})
  add_executable(${target} ${file})
  kv_gbk(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  kv_test_services(${target} ${ARG_SERVICES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${dir}/${stem} COMMAND ${target})
  kv_test_environment(${dir}/${stem} KV_SOURCE_DIR=${CMAKE_SOURCE_DIR} KV_BUILD_DIR=${CMAKE_BINARY_DIR})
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
