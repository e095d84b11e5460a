# Where an installation keeps its parts (GNUInstallDirs), and what the
# programs need to know of it: only paths relative to their own bin/ folder
# are compiled in, so that an installation can be moved and no path of the
# build machine is left in a shipped file.
#
#   bin/                    kvcounter, kvtreasury, kvtool
#   lib/kvpayment/          the module and the service libraries (loaded by path)
#   share/kvpayment/        data/, scripts/install-demo, templates/
#
# The build tree mirrors share/kvpayment with links to the source tree, so
# that a program run from build/bin finds its data the same way.
include(GNUInstallDirs)

set(KV_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kvpayment)
set(KV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kvpayment)
file(RELATIVE_PATH KV_BIN_TO_LIBDIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KV_INSTALL_LIBDIR})
file(RELATIVE_PATH KV_BIN_TO_DATADIR /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KV_INSTALL_DATADIR})

# Installed programs find the libraries beside them; the build's own RPATH
# (absolute paths of the build tree) is replaced at install time.
set(CMAKE_INSTALL_RPATH "$ORIGIN/${KV_BIN_TO_LIBDIR}")
set(CMAKE_SKIP_INSTALL_RPATH OFF)
set(CMAKE_INSTALL_RPATH_USE_LINK_PATH OFF)

set(KV_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KVInstallInfo.h.in ${KV_GENERATED_DIR}/KVInstallInfo.h @ONLY)

# The build tree's share/kvpayment: the source tree's data/ and scripts/.
set(KV_BUILD_DATADIR ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/kvpayment)
file(MAKE_DIRECTORY ${KV_BUILD_DATADIR})
foreach(part data scripts)
  if(NOT EXISTS ${KV_BUILD_DATADIR}/${part})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${part} ${KV_BUILD_DATADIR}/${part} SYMBOLIC)
  endif()
endforeach()

# kv_install_info(target): the target's sources may include "KVInstallInfo.h".
function(kv_install_info target)
  target_include_directories(${target} PRIVATE ${KV_GENERATED_DIR})
endfunction()
