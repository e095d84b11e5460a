# Tests of the single payment window: the recording communication library
# of the comm tests as communication and resource library, the reference
# system command and crypto libraries, a headless window system.
foreach(test TPaymentFrmTest TPaymentRulesTest)
  kv_test(${test}.cpp LIBS kv_payment kv_business kv_comm)
  target_compile_definitions(test_payment_${test} PRIVATE
    KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
    KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
    KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>")
  add_dependencies(test_payment_${test} kvtest_services kv_sysc kv_crypt)
endforeach()
# The payment record beside its fields: no window, no server.
kv_test(PaymentRecordTest.cpp LIBS kv_payment)
