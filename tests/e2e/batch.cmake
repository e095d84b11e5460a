# The batch payment window against the demo server: the largest batch a
# file may hold, imported and submitted, and one row more refused.
kv_test(PayBatchE2ETest.cpp LIBS kv_host)
add_dependencies(test_e2e_PayBatchE2ETest kvcounter kv_excel kv_filemanage)
if(TARGET kv_templates)
  add_dependencies(test_e2e_PayBatchE2ETest kv_templates)
endif()
set_tests_properties(e2e/PayBatchE2ETest PROPERTIES TIMEOUT 900)
