# FreeImage and FreeImagePlus ship no CMake or pkg-config files on Debian.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
find_library(FREEIMAGEPLUS_LIBRARY NAMES freeimageplus REQUIRED)
add_library(FreeImage::FreeImage INTERFACE IMPORTED)
set_target_properties(FreeImage::FreeImage PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${FREEIMAGE_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${FREEIMAGEPLUS_LIBRARY};${FREEIMAGE_LIBRARY}")
