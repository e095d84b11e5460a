# The control models beside the typed input fields: the control tree, combo
# boxes, check boxes, radio groups, labels, buttons, containers, list views,
# memos, status bars and timers. Included by controls/CMakeLists.txt after
# kv_controls is defined.
list(APPEND KV_CONTROL_MODEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RadioGroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Memo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComboBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecimalSum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListView.cpp)
target_sources(kv_controls PRIVATE ${KV_CONTROL_MODEL_SOURCES})
