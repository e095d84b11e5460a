# Field validation: predicates and the checks that name their failure.
list(APPEND KV_FORMAT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CheckWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldCheckCodes.cpp)
