# The single payment window end to end: kvcounter's scripted driver against
# the demo server.
kv_test(PaymentE2ETest.cpp LIBS kv_host)
add_dependencies(test_e2e_PaymentE2ETest kvcounter)
set_tests_properties(e2e/PaymentE2ETest PROPERTIES TIMEOUT 600)
