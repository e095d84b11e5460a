# Tests of the payee look-up worker: the recording communication library of
# the comm tests, the reference system command library for the session
# values, a headless window system.
kv_test(QryRevThreadTest.cpp LIBS kv_payment kv_module kv_business kv_comm)
target_compile_definitions(test_payment_QryRevThreadTest PRIVATE
  KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
  KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>")
add_dependencies(test_payment_QryRevThreadTest kvtest_services kv_sysc)
