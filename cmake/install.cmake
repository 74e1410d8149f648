# What `cmake --install BUILD --prefix PREFIX` puts in place. The program finds everything of its
# own from its executable's folder (PREFIX/bin), so one build installs to /usr, /usr/local or
# ~/.local alike; the desktop, the manual and the service manager find the rest in their usual
# places below PREFIX.
#
#   bin/quillmere                                 the program
#   share/quillmere/resources                     its images, icons and cursors
#   share/quillmere/install                       the documents its first start copies into the
#                                                 Shared data folder: the web root, the report forms
#   share/applications/APP.desktop                the desktop entry
#   share/icons/hicolor/SIZE/apps/APP.png|svg     the icon, 16 to 256 pixels and scalable
#   share/metainfo/APP.metainfo.xml               the AppStream description
#   share/man/man1/quillmere.1                    the manual page, made from the text of -help
#   lib/systemd/user/quillmere-agent.service      the background service's user unit
#   lib/quillmere/                                the layers, only when they are shared libraries
#
# APP is the program's application identifier; the desktop entry's StartupWMClass is the class
# GTK gives the main window (the program's name with a capital).

set(QM_APP_ID com.quillmere.Quillmere)
set(qm_packaging "${PROJECT_SOURCE_DIR}/packaging")
set(qm_generated "${PROJECT_BINARY_DIR}/packaging")

install(TARGETS quillmere RUNTIME DESTINATION bin)
install(DIRECTORY resources DESTINATION share/quillmere)
install(DIRECTORY web/root/ DESTINATION share/quillmere/install/Web)
install(DIRECTORY resources/TemplateReports DESTINATION share/quillmere/install)

if(QM_SHARED_LAYERS)
  # The test build's layers are shared libraries: they are installed in a folder of their own, where
  # the installed executable and each layer look for the others.
  get_property(qm_layers GLOBAL PROPERTY QM_LAYERS)
  foreach(layer IN LISTS qm_layers ITEMS app)
    if(TARGET ${layer})
      get_target_property(kind ${layer} TYPE)
      if(kind STREQUAL "SHARED_LIBRARY")
        install(TARGETS ${layer} LIBRARY DESTINATION lib/quillmere)
        set_target_properties(${layer} PROPERTIES INSTALL_RPATH "$ORIGIN")
      endif()
    endif()
  endforeach()
  set_target_properties(quillmere PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/quillmere")
endif()

install(FILES "${qm_packaging}/${QM_APP_ID}.desktop" DESTINATION share/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES "${qm_packaging}/icons/quillmere-${size}.png" DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${QM_APP_ID}.png)
endforeach()
install(FILES "${qm_packaging}/icons/quillmere.svg" DESTINATION share/icons/hicolor/scalable/apps RENAME ${QM_APP_ID}.svg)

configure_file("${qm_packaging}/${QM_APP_ID}.metainfo.xml.in" "${qm_generated}/${QM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${qm_generated}/${QM_APP_ID}.metainfo.xml" DESTINATION share/metainfo)

add_custom_command(OUTPUT "${qm_generated}/quillmere.1"
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/app/manual.txt -DOUT=${qm_generated}/quillmere.1
          -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/app/manual.txt" "${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake"
  COMMENT "Making the manual page")
add_custom_target(qm_manual_page ALL DEPENDS "${qm_generated}/quillmere.1")
# The run command and CI build the program alone; its page comes with it.
add_dependencies(quillmere qm_manual_page)
install(FILES "${qm_generated}/quillmere.1" DESTINATION share/man/man1)

# The unit names the installed executable, so it is written when the prefix is known: at install
# time, from the same text the program writes for itself (app/service/quillmere-agent.service.in).
install(CODE "set(QM_AGENT_UNIT_TEMPLATE \"${PROJECT_SOURCE_DIR}/app/service/quillmere-agent.service.in\")")
install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/install_agent_unit.cmake")
