# velto_embed_files(OUTPUT out.cpp SYMBOL name FILES a b ...)
# Turns each file into a byte array in a generated C++ source. The table is
# keyed by the file's base name without extension, so "137.htm" becomes 137.
function(velto_embed_files)
  cmake_parse_arguments(EMBED "" "OUTPUT;SYMBOL" "FILES" ${ARGN})
  add_custom_command(
    OUTPUT ${EMBED_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${EMBED_OUTPUT} -DSYMBOL=${EMBED_SYMBOL}
            "-DFILES=${EMBED_FILES}" -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${EMBED_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${EMBED_SYMBOL}"
    VERBATIM)
endfunction()

# velto_add_layer(name [extra sources...] DEPENDS deps...)
# One static library of the *.cpp files of the current folder.
function(velto_add_layer name)
  cmake_parse_arguments(LAYER "" "" "SOURCES;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main_[a-z_]+\\.cpp$")
  add_library(${name} STATIC ${sources} ${LAYER_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS})
endfunction()
