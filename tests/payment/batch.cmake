# Tests of the batch payment window: the recording communication library of
# the comm tests, the reference system command, crypto, file manager and
# spreadsheet libraries, a headless window system.
kv_test(PayBatchTest.cpp LIBS kv_payment kv_fileio kv_business kv_comm)
target_compile_definitions(test_payment_PayBatchTest PRIVATE
  KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
  KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
  KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>"
  KV_EXCEL_LIBRARY="$<TARGET_FILE:kv_excel>"
  KV_FILEMANAGE_LIBRARY="$<TARGET_FILE:kv_filemanage>")
add_dependencies(test_payment_PayBatchTest kvtest_services kv_sysc kv_crypt kv_excel kv_filemanage)

# The batch window and the single payment window together: rows entered and
# changed through the real single payment window, then submitted.
kv_test(PayBatchEntryTest.cpp LIBS kv_payment kv_business kv_comm)
target_compile_definitions(test_payment_PayBatchEntryTest PRIVATE
  KV_FAKE_SERVICES="$<TARGET_FILE:kvtest_services>"
  KV_SYSC_LIBRARY="$<TARGET_FILE:kv_sysc>"
  KV_CRYPT_LIBRARY="$<TARGET_FILE:kv_crypt>")
add_dependencies(test_payment_PayBatchEntryTest kvtest_services kv_sysc kv_crypt)
