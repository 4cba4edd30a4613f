# The host side of the web build (emcmake cmake, scripts/web.sh): the machine
# and the installer as WebAssembly, with no curses, no host libraries and none
# of the terminal's front end.

# The loaders of libarchive, libpng, FreeType, giflib, zlib and libcrypto are
# compiled for their declarations only: the web SharedLibrary refuses every
# library, so a run that needs one is refused with its reason. Their headers
# come from the host's development packages through links in one folder of
# their own, and so do nlohmann/json's, which the report is written with.
set(TARN_DECLARATIONS ${CMAKE_BINARY_DIR}/include/declarations)
foreach(header archive.h archive_entry.h libpng16/png.h libpng16/pngconf.h
               libpng16/pnglibconf.h freetype2/ft2build.h freetype2/freetype gif_lib.h zlib.h
               zconf.h openssl x86_64-linux-gnu/openssl nlohmann)
  get_filename_component(name ${header} NAME)
  set(link ${TARN_DECLARATIONS}/${name})
  # The architecture's own OpenSSL headers go beside the common ones.
  if(header MATCHES "^x86_64-linux-gnu/")
    set(link ${TARN_DECLARATIONS}/arch/${name})
  endif()
  if(NOT IS_SYMLINK ${link})
    if(NOT EXISTS /usr/include/${header})
      message(FATAL_ERROR "the web build needs /usr/include/${header} (libarchive-dev, "
                          "libpng-dev, libfreetype-dev, libgif-dev, zlib1g-dev, libssl-dev, "
                          "nlohmann-json3-dev)")
    endif()
    get_filename_component(link_dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK /usr/include/${header} ${link} SYMBOLIC)
  endif()
endforeach()
list(APPEND TARN_DECLARATIONS ${CMAKE_BINARY_DIR}/include/declarations/arch)

# The terminal's front end and what only it uses; the page's front end
# (web_*.cpp, *_web.cpp) stands in for it.
set(TARN_WEB_EXCLUDED
    "/frontend/(terminal_[a-z_]*|curses_library|live_screen|disk_dialogs)\\.cpp$")

# Built for size by default (scripts/web.sh): what the page loads is most of its start.
# Linked with -Os, not -Oz: -Oz links the C library whose memset stores a byte
# at a time, and zeroing the PC's memory with it slowed every start.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
add_link_options($<$<CONFIG:MinSizeRel>:-Os>)

# The narrowings a 32-bit size_t brings are kept out; the run ends by exceptions.
add_compile_options(-fexceptions -Wshorten-64-to-32)
add_link_options(-fexceptions)
