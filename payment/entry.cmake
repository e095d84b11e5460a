# The single payment window, its confirmation and the rules and help pages
# the payment windows share.
list(APPEND KV_PAYMENT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PaymentRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaymentRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaymentHelp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TShowPayInfoFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TPaymentFrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TPaymentFrmRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TPaymentFrmLookups.cpp)
