# The shared business services: queries, result display, control-info rules
# and detail texts.
list(APPEND KV_BUSINESS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SysParamSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlTreeTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublicMethod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublicMethodLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublicMethodResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublicMethodCtrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PublicMethodDetail.cpp)
