# The graphics layer wraps cairo (drawing, PDF), pango/pangocairo (text) and fontconfig (fonts).
# Their headers appear only in the layer's .cpp files, so the flags stay private.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QM_GRAPHICS REQUIRED IMPORTED_TARGET pangocairo pangoft2 cairo cairo-pdf cairo-png fontconfig)
target_link_libraries(${name} PRIVATE PkgConfig::QM_GRAPHICS)
# Image files: PNG through libpng, JPEG through libjpeg-turbo, TIFF through libtiff.
pkg_check_modules(QM_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg libtiff-4)
target_link_libraries(${name} PRIVATE PkgConfig::QM_IMAGES)
# Printing: libcups (no pkg-config file in Debian's libcups2-dev).
find_library(QM_CUPS_LIBRARY cups REQUIRED)
target_link_libraries(${name} PRIVATE ${QM_CUPS_LIBRARY})
