# Amount, currency, date and rate conversions (the field checks list theirs
# in checks.cmake).
list(APPEND KV_FORMAT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SystemCharset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumeralWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecimalText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmountFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AmountUpcase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RateFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckSum.cpp)
