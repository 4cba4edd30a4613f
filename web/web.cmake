# The web build (emcmake cmake, scripts/web.sh): the machine and the installer as
# WebAssembly, for the page (build-web/site/) and for node on the host's files
# (build-web/tarninst-node). No curses, no host libraries and none of the
# terminal's front end: the page draws the screen and reads the keys itself.

# The same layers as the native build: the installer sees only its own folders
# and the machine headers re-exported to it.
set(TARN_PROGRAM_DIRS dos tui install copy printers)
set(TARN_REEXPORTED machine/far_ptr.h machine/key_codes.h)
set(TARN_PROGRAM_ROOT ${CMAKE_BINARY_DIR}/include/program)
foreach(path ${TARN_PROGRAM_DIRS} ${TARN_REEXPORTED})
  set(link ${TARN_PROGRAM_ROOT}/${path})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(link_dir ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${link} SYMBOLIC)
  endif()
endforeach()

# The loaders of libarchive, libpng and FreeType are compiled for their
# declarations only: the web SharedLibrary refuses every library, so a run
# that needs one is refused with its reason. Their headers come from the
# host's development packages through links in one folder of their own, and
# so do nlohmann/json's, which the report is written with.
set(TARN_DECLARATIONS ${CMAKE_BINARY_DIR}/include/declarations)
foreach(header archive.h archive_entry.h libpng16/png.h libpng16/pngconf.h
               libpng16/pnglibconf.h freetype2/ft2build.h freetype2/freetype nlohmann)
  get_filename_component(name ${header} NAME)
  set(link ${TARN_DECLARATIONS}/${name})
  if(NOT IS_SYMLINK ${link})
    if(NOT EXISTS /usr/include/${header})
      message(FATAL_ERROR "the web build needs /usr/include/${header} (libarchive-dev, libpng-dev, libfreetype-dev, nlohmann-json3-dev)")
    endif()
    file(MAKE_DIRECTORY ${TARN_DECLARATIONS})
    file(CREATE_LINK /usr/include/${header} ${link} SYMBOLIC)
  endif()
endforeach()

# Built for size by default (scripts/web.sh): what the page loads is most of its start.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
add_link_options($<$<CONFIG:MinSizeRel>:-Oz>)

# The four narrowings that a 32-bit size_t brought are fixed; this keeps new ones out.
add_compile_options(-fexceptions -Wshorten-64-to-32)
add_link_options(-fexceptions)

file(GLOB_RECURSE TARN_MACHINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/machine/*.cpp)
list(FILTER TARN_MACHINE_SOURCES EXCLUDE REGEX "_native\\.cpp$")
# The terminal's front end and what only it uses; presenter.cpp makes the
# terminal's presenter, which web_presenter.cpp replaces.
list(FILTER TARN_MACHINE_SOURCES EXCLUDE REGEX
     "/frontend/(terminal_[a-z_]*|curses_library|live_screen|disk_dialogs|presenter)\\.cpp$")
add_library(tarn_machine STATIC ${TARN_MACHINE_SOURCES})
target_include_directories(tarn_machine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(tarn_machine SYSTEM PUBLIC ${TARN_DECLARATIONS})

file(GLOB_RECURSE TARN_DOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dos/*.cpp)
add_library(tarn_dos STATIC ${TARN_DOS_SOURCES})
target_include_directories(tarn_dos PUBLIC ${TARN_PROGRAM_ROOT})
target_link_libraries(tarn_dos PRIVATE tarn_machine tarn_program)

set(TARN_PROGRAM_SOURCES)
foreach(dir tui install copy printers)
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND TARN_PROGRAM_SOURCES ${dir_sources})
endforeach()
list(FILTER TARN_PROGRAM_SOURCES EXCLUDE REGEX ".*/install/main\\.cpp$")
add_library(tarn_program STATIC ${TARN_PROGRAM_SOURCES})
target_link_libraries(tarn_program PUBLIC tarn_dos)

# The native main, renamed so that the web main can run it and then say that
# the run has ended: the module's own exit is never reached after a key wait.
add_library(tarn_main OBJECT ${CMAKE_SOURCE_DIR}/install/main.cpp)
target_compile_definitions(tarn_main PRIVATE main=TarnInstMain TARN_VERSION="${PROJECT_VERSION}")
target_link_libraries(tarn_main PRIVATE tarn_program tarn_machine)

set(TARN_WEB_LINK
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,ENV,UTF8ToString,HEAPU8 -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tarn_web_dom_key,_tarn_web_char_key,_tarn_web_parse_keys)

# The page's module: its files in memory, loaded by web/tarninst.js.
add_executable(tarninst_web ${CMAKE_SOURCE_DIR}/web/web_main.cpp)
target_link_libraries(tarninst_web PRIVATE tarn_main tarn_program tarn_machine)
target_link_options(tarninst_web PRIVATE ${TARN_WEB_LINK} -sENVIRONMENT=web -sMODULARIZE=1
                    -sEXPORT_NAME=TarnModule --pre-js=${CMAKE_SOURCE_DIR}/web/module_page.js)
set_target_properties(tarninst_web PROPERTIES OUTPUT_NAME tarninst-module SUFFIX .js
                      LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/module_page.js)

# The same module under node on the host's files, with the native command line.
add_executable(tarninst_node ${CMAKE_SOURCE_DIR}/web/web_main.cpp)
target_link_libraries(tarninst_node PRIVATE tarn_main tarn_program tarn_machine)
target_link_options(tarninst_node PRIVATE ${TARN_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
                    --pre-js=${CMAKE_SOURCE_DIR}/web/module_node.js)
set_target_properties(tarninst_node PROPERTIES OUTPUT_NAME tarninst-node SUFFIX .js
                      LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/module_node.js)
