# The payee look-up worker of the payment windows and the window's side of it.
list(APPEND KV_PAYMENT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QryRevThread.cpp)

# The worker takes the module's critical section (module/ModuleApplication),
# which lives in kv_module; the link is added once every target exists.
function(kv_payment_link_module)
  if(TARGET kv_payment AND TARGET kv_module)
    target_link_libraries(kv_payment PUBLIC kv_module)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kv_payment_link_module)
