# The window templates, the windows every business window may open, and the
# account services they share.
list(APPEND KV_BUSINESS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ModuleLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PanelCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TBaseTemplateFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TTemplateFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordBinding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CodeNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TSearchOutAccFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TResultDetailFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TPasswdFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TReasonFrm.cpp)
# The templates free the windows of the module's application object and
# register windows in its factory; kv_business exists only once this
# folder's list is read to its end.
cmake_language(DEFER CALL target_link_libraries kv_business PUBLIC kv_module)
