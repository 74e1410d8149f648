# The headless driver paints views into cairo image surfaces; cairo's headers stay in its .cpp file.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_HEADLESS_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png)
target_link_libraries(${name} PRIVATE PkgConfig::QM_HEADLESS_CAIRO)
