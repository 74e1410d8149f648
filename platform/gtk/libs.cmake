# The GTK backend is the only layer that includes GTK; its libraries stay with it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0 gtk+-unix-print-3.0 gdk-x11-3.0)
target_link_libraries(${name} PUBLIC PkgConfig::QM_GTK3)
# Desktop notifications go to the session's notification server through libnotify.
pkg_check_modules(QM_LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
target_link_libraries(${name} PRIVATE PkgConfig::QM_LIBNOTIFY)
