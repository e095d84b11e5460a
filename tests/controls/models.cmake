# Tests of the control models beside the typed input fields.
kv_test(ControlTreeTest.cpp LIBS kv_controls)
kv_test(ComboBoxTest.cpp LIBS kv_controls)
kv_test(ListViewTest.cpp LIBS kv_controls)
