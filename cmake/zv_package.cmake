# What `cmake --install` lays out and what CPack packs, in three components:
#   game    the client `zelvorant`, its desktop entry and icon;
#   server  the dedicated host `zelvorant-server`, the packaged data both
#           programs read, the systemd unit and the operator's guide;
#   fonts   copies of the Noto faces fonts.json names (plain installs only).
# The Debian packages are `zelvorant` (game, which depends on the server
# package for the data and on Debian's Noto font packages, where the text
# layer finds its faces) and `zelvorant-server` (server), built with
#   cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
#   cmake --build build/pkg && (cd build/pkg && cpack -G DEB)
# The data folder is compiled into the programs from the install prefix, so
# packages are built from a tree configured with the prefix they install to.

# `make install` / `cpack` do not rebuild the tree first: build, then pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(zv_ops ${CMAKE_CURRENT_SOURCE_DIR}/deploy/ops)

if(TARGET zelvorant-server)
  install(TARGETS zelvorant-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
endif()
if(TARGET zelvorant)
  install(TARGETS zelvorant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
endif()
install(DIRECTORY src/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvorant COMPONENT server)
# The samples sit beside the data files once installed; only the game plays them.
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvorant/assets COMPONENT game)
install(FILES ${zv_ops}/desktop/zelvorant.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${zv_ops}/desktop/zelvorant.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)

# The unit names the installed program by its full path.
set(ZV_SERVER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/zelvorant-server)
configure_file(${zv_ops}/systemd/zelvorant-server.service.in ${CMAKE_BINARY_DIR}/zelvorant-server.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zelvorant-server.service DESTINATION lib/systemd/system COMPONENT server)
install(FILES docs/operators.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvorant-server COMPONENT server)

# Interface fonts: the Noto faces that fonts.json names ("res" and "fallbacks")
# are copied from the system's font packages (scripts/setup installs them) into
# the installed data's "fonts" folder; the tree keeps no font file. The
# Debian packages leave them out and depend on the font packages instead.
set(ZV_FONT_DIRS /usr/share/fonts/truetype/noto /usr/share/fonts/opentype/noto)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/data/fonts.json)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/src/data/fonts.json zv_fonts_json)
set(zv_font_names "")
string(JSON zv_font_count ERROR_VARIABLE zv_json_error LENGTH "${zv_fonts_json}")
if(NOT zv_json_error AND zv_font_count GREATER 0)
  math(EXPR zv_font_last "${zv_font_count} - 1")
  foreach(zv_i RANGE ${zv_font_last})
    string(JSON zv_font_id MEMBER "${zv_fonts_json}" ${zv_i})
    string(JSON zv_res ERROR_VARIABLE zv_json_error GET "${zv_fonts_json}" "${zv_font_id}" res)
    if(NOT zv_json_error AND zv_res)
      get_filename_component(zv_name "${zv_res}" NAME)
      list(APPEND zv_font_names "${zv_name}")
    endif()
    string(JSON zv_count ERROR_VARIABLE zv_json_error LENGTH "${zv_fonts_json}" "${zv_font_id}" fallbacks)
    if(NOT zv_json_error AND zv_count GREATER 0)
      math(EXPR zv_last "${zv_count} - 1")
      foreach(zv_j RANGE ${zv_last})
        string(JSON zv_res ERROR_VARIABLE zv_json_error GET "${zv_fonts_json}" "${zv_font_id}" fallbacks ${zv_j})
        if(NOT zv_json_error AND zv_res)
          get_filename_component(zv_name "${zv_res}" NAME)
          list(APPEND zv_font_names "${zv_name}")
        endif()
      endforeach()
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES zv_font_names)
foreach(zv_name IN LISTS zv_font_names)
  set(zv_found "")
  foreach(zv_dir IN LISTS ZV_FONT_DIRS)
    if(NOT zv_found AND EXISTS "${zv_dir}/${zv_name}")
      set(zv_found "${zv_dir}/${zv_name}")
    endif()
  endforeach()
  if(zv_found)
    install(FILES "${zv_found}" DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvorant/fonts COMPONENT fonts)
  else()
    message(WARNING "font ${zv_name} named in fonts.json not found in ${ZV_FONT_DIRS}")
  endif()
endforeach()

# --- Debian packages ---------------------------------------------------------
set(CPACK_PACKAGE_NAME zelvorant)
set(CPACK_PACKAGE_VENDOR "Zelvorant")
set(CPACK_PACKAGE_CONTACT "Zelvorant <zelvorant@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL server)
if(TARGET zelvorant)
  list(APPEND CPACK_COMPONENTS_ALL game)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zelvorant-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "Zelvorant dedicated game host and packaged data\nThe headless game host of the air-hockey roguelike Zelvorant: pairs players, runs the authoritative matches at 60 ticks per second and serves native clients over UDP and browsers over WebSocket. It links no graphics, text or audio library. The package also holds the data tables the game reads.")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zelvorant)
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "Zelvorant, an air-hockey roguelike\nAir hockey on a deterministic 60 Hz table crossed with a roguelike: runs of duels, drafts of powers, bosses, online duels and a ranked ladder.")
set(CPACK_COMPONENT_GAME_DEPENDS server)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
include(CPack)
