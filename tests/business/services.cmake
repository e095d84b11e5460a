# Tests of the shared business services. They reuse the recording service
# library of the comm tests (tests/comm/FakeServices.cpp).
foreach(test PublicMethodQueryTest PublicMethodResultTest ControlRulesTest DetailBuilderTest)
  kv_test(${test}.cpp LIBS kv_business kv_comm)
  target_compile_definitions(test_business_${test} PRIVATE KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>")
  add_dependencies(test_business_${test} kvtest_services)
endforeach()
kv_test(ControlInfoTest.cpp LIBS kv_business)
