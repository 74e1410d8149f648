# Owner-drawn views paint through cairo contexts that their peers hand in (and the headless
# driver makes); cairo's headers stay in the layer's .cpp files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_COCOA_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png)
target_link_libraries(${name} PRIVATE PkgConfig::QM_COCOA_CAIRO)
