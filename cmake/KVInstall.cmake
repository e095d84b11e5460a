# Install rules and the Debian packages (cpack -G DEB), one per role:
#
#   kvpayment-counter  kvcounter, kvtool, the module and the service
#                      libraries, share/kvpayment (data, install-demo,
#                      templates), the .desktop entry
#   kvpayment-server   kvtreasury, its systemd unit, an example of its
#                      configuration file (/etc/kvtreasury/kvtreasury.conf)
#
# The folders come from cmake/KVInstallDirs.cmake. docs/install.md tells
# the layout, the unit and the packages.

set(KV_COUNTER counter)
set(KV_SERVER server)

# The libraries the counter loads (by path, from lib/kvpayment) or links
# (kvcounter links the module). Each finds the others beside it.
set(KV_INSTALLED_LIBRARIES KVPayment kv_sysc kv_crypt kv_ldb QLCom kv_commondll kv_excel kv_filemanage kv_qlprint)
set_target_properties(${KV_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS kvcounter kvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${KV_COUNTER})
install(TARGETS ${KV_INSTALLED_LIBRARIES}
  LIBRARY DESTINATION ${KV_INSTALL_LIBDIR} COMPONENT ${KV_COUNTER} NAMELINK_COMPONENT ${KV_COUNTER})
install(TARGETS kvtreasury RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${KV_SERVER})

# What the counter reads at run time: the data of its demo installation
# (texts, layouts, formats, the demo seed it logs in with), the script that
# lays it out, and the batch file templates made by the build.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KV_INSTALL_DATADIR}/data COMPONENT ${KV_COUNTER})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/install-demo DESTINATION ${KV_INSTALL_DATADIR}/scripts
  COMPONENT ${KV_COUNTER})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/templates/ DESTINATION ${KV_INSTALL_DATADIR}/templates
  COMPONENT ${KV_COUNTER} FILES_MATCHING PATTERN "*.xls")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kvcounter.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT ${KV_COUNTER})

# The server's unit: state in /var/lib/kvtreasury (StateDirectory), TLS
# files and secrets in /etc/kvtreasury, its own system user (made by the
# package's postinst, which also lays out /etc/kvtreasury/kvtreasury.conf
# from the example). The program's path is the one of the installation,
# known only when installing (cpack installs into /usr).
install(CODE "
  set(KV_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/kvtreasury.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/kvtreasury.service.in\" \"\${unit}\" @ONLY)
  " COMPONENT ${KV_SERVER})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kvtreasury.conf
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvpayment-server/examples COMPONENT ${KV_SERVER})

# Man pages made from each program's --help and --version (help2man). Not
# in the sanitizer build: its programs are for the tests, and a leak report
# at exit would fail help2man.
find_program(KV_HELP2MAN help2man)
if(KV_HELP2MAN AND NOT KV_SANITIZE)
  set(KV_MAN_PAGES)
  foreach(entry "kvcounter|counter|the treasury counter with the KVPayment module"
                "kvtool|counter|command line of KVPayment for support staff and scripts"
                "kvtreasury|server|the reference treasury server of KVPayment")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 component)
    list(GET entry 2 name)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${KV_HELP2MAN} --no-info --section=1 --name=${name} --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Making the man page of ${program}")
    list(APPEND KV_MAN_PAGES ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
  add_custom_target(kv_man_pages ALL DEPENDS ${KV_MAN_PAGES})
elseif(NOT KV_HELP2MAN)
  message(WARNING "help2man not found (scripts/setup installs it): no man pages")
endif()

# ---- Debian packages.
set(CPACK_PACKAGE_NAME kvpayment)
set(CPACK_PACKAGE_VENDOR "KVPayment")
set(CPACK_PACKAGE_CONTACT "KVPayment maintainers <kvpayment@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "payment module of a corporate treasury counter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KV_COUNTER} ${KV_SERVER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The counter's own libraries are in the package; dpkg-shlibdeps looks for
# them there, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_COUNTER_PACKAGE_NAME kvpayment-counter)
set(CPACK_DEBIAN_COUNTER_DESCRIPTION
  "treasury counter with the KVPayment module\n kvcounter (the counter and its scripted driver), kvtool, the module\n and the service libraries, the demo installation's data.")
# install-demo: bash, iconv (libc-bin), flock (util-linux), awk; the
# counter's demo starts kvtreasury; Chinese captions need a CJK font.
set(CPACK_DEBIAN_COUNTER_PACKAGE_DEPENDS "bash, libc-bin, util-linux, mawk | gawk")
set(CPACK_DEBIAN_COUNTER_PACKAGE_RECOMMENDS "kvpayment-server (= ${PROJECT_VERSION}), fonts-wqy-microhei")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kvpayment-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
  "KVPayment reference treasury server\n kvtreasury answers the module's request packets over HTTP(S), with a\n SQLite or PostgreSQL store; a systemd unit runs it as its own user.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "kvpayment-counter (= ${PROJECT_VERSION}), postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/server/postinst
  ${CMAKE_SOURCE_DIR}/packaging/server/prerm
  ${CMAKE_SOURCE_DIR}/packaging/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
