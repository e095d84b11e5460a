# The counter's window: RunQtCounter (QtCounterApp.cpp) replaces the
# fallback when ui/qt is built (Qt 6 present). Included by host/CMakeLists.txt.
if(NOT TARGET kv_ui_qt)
  return()
endif()
find_package(Qt6 COMPONENTS Widgets PrintSupport REQUIRED)
set(KV_COUNTER_QT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/QtCounterApp.cpp)
target_sources(kvcounter PRIVATE ${KV_COUNTER_QT_SOURCES})
# The program is compiled with GBK literals; Qt wants UTF-8 ones, and the
# later execution character set on the command line wins.
set_source_files_properties(${KV_COUNTER_QT_SOURCES} PROPERTIES COMPILE_OPTIONS "-fexec-charset=UTF-8")
# The control models and window templates come from the module, which
# kv_host links (ui/qt/CMakeLists.txt says why).
target_link_libraries(kvcounter PRIVATE kv_ui_qt KVPayment Qt6::Widgets Qt6::PrintSupport)
