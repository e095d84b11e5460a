kv_test(FieldCheckTest.cpp LIBS kv_format)
kv_test(FieldCheckCodesTest.cpp LIBS kv_format)
kv_test(CheckCommandTest.cpp)
add_dependencies(test_format_CheckCommandTest kvtool)
