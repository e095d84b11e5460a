# Tests of the window templates, the windows they come with and the account
# services. A module as a host runs it: the reference system command and
# crypto libraries, and the recording service library of the comm tests
# (tests/comm/FakeServices.cpp) as communication library, resource library
# and common module.
foreach(test TemplateLifeCycleTest FieldCheckTest CommonDialogsTest AccountServicesTest SearchOutAccFrmTest DialogsTest)
  kv_test(${test}.cpp LIBS kv_business kv_comm)
  target_compile_definitions(test_business_${test} PRIVATE
    KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
    KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
    KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>")
  add_dependencies(test_business_${test} kvtest_services kv_sysc kv_crypt)
endforeach()
# The record binding of the templates: control trees and records only.
kv_test(RecordBindingTest.cpp LIBS kv_business)
