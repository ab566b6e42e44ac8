# (the client's libraries are being written: targets zv_platform, zv_view, zelvorant)
include(${CMAKE_CURRENT_SOURCE_DIR}/text.cmake)
