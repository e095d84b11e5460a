# What the tests of the module and of the reference service libraries need
# to find the built libraries: kv_service_library_test(target).
if(NOT COMMAND kv_service_library_test)
  function(kv_service_library_test target)
    target_compile_definitions(${target} PRIVATE
      KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
      KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>"
      KV_LDB_LIBRARY="$<TARGET_FILE:kv_ldb>"
      KV_KVTOOL="$<TARGET_FILE:kvtool>"
      KV_MESSAGES_SOURCE="${CMAKE_SOURCE_DIR}/data/messages/messages.tsv")
    add_dependencies(${target} kv_sysc kv_crypt kv_ldb kvtool)
  endfunction()
endif()
