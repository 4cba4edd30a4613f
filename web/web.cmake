# The web build's own targets: the page's module (build-web/site/) and the same
# module under node on the host's files (build-web/tarninst-node).

# The fonts of the page's pictures, embedded: the page has no font files. The
# native build's tarn_font_table writes them (scripts/web.sh).
set(TARN_WEB_FONTS "" CACHE FILEPATH "the font tables tarn_font_table wrote")
if(NOT EXISTS "${TARN_WEB_FONTS}")
  message(FATAL_ERROR "TARN_WEB_FONTS names no font tables; scripts/web.sh writes them")
endif()
target_sources(tarn_machine PRIVATE ${TARN_WEB_FONTS})

# The native main, renamed so that the web main can run it and then say that
# the run has ended: the module's own exit is never reached after a key wait.
add_library(tarn_main OBJECT ${CMAKE_SOURCE_DIR}/install/main.cpp)
target_compile_definitions(tarn_main PRIVATE main=TarnInstMain TARN_VERSION="${PROJECT_VERSION}")
target_link_libraries(tarn_main PRIVATE tarn_program tarn_machine)

# Asyncify unwinds and rewinds the stack at the imports that wait (the key
# wait, the key delay's sleep, the page's turn to draw). Every function that
# makes a call through a pointer or within a try block is taken to reach them;
# these never are on the stack at a wait (the C++ library, JSON, the media,
# the pictures, the report and the recordings are called from the program and
# return to it), and their instrumentation was two fifths of the module.
set(TARN_ASYNCIFY_NEVER_WAITS
    std::* nlohmann::* machine::Fat* machine::Dir* machine::Host* machine::Held* machine::Pending*
    machine::Sha* machine::Png* machine::Gif* machine::Asciicast* machine::Ansi* machine::Screen*
    machine::Draw* machine::RunLog* machine::RunReport* machine::Medium*
    machine::Archive* machine::Psf* machine::Parse* machine::Sauce*)
list(JOIN TARN_ASYNCIFY_NEVER_WAITS "','" TARN_ASYNCIFY_REMOVE)
set(TARN_WEB_LINK
    -sASYNCIFY=1 "-sASYNCIFY_REMOVE=['${TARN_ASYNCIFY_REMOVE}']"
    -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,ENV,UTF8ToString,HEAPU8
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tarn_web_dom_key,_tarn_web_char_key,_tarn_web_parse_keys)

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
