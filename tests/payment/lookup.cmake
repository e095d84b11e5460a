# Tests of the payee look-up worker: the recording communication library of
# the comm tests, the reference system command and crypto libraries, a
# headless window system.
kv_test(QryRevThreadTest.cpp LIBS kv_payment kv_module kv_business kv_comm)
target_compile_definitions(test_payment_QryRevThreadTest PRIVATE
  KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
  KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
  KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>")
add_dependencies(test_payment_QryRevThreadTest kvtest_services kv_sysc kv_crypt)
