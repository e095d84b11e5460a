kv_test(FieldCheckTest.cpp LIBS kv_format)
kv_test(FieldCheckCodesTest.cpp LIBS kv_format)
