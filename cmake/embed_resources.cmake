# te_embed_resources(TARGET name NAMES n1 n2 ... FILES f1 f2 ...)
# Compiles the files into a static library as named byte blocks; the platform
# layer looks them up by name. The embedder is a small host tool (tools/embed/embed.cpp).
function(te_embed_resources target)
  cmake_parse_arguments(ARG "" "" "NAMES;FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(args)
  foreach(name file IN ZIP_LISTS ARG_NAMES ARG_FILES)
    list(APPEND args "${name}=${file}")
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND te_embed ${out} ${args}
    DEPENDS te_embed ${ARG_FILES}
    COMMENT "Embedding resources ${ARG_NAMES}")
  add_library(${target} STATIC ${out})
  target_link_libraries(${target} PRIVATE te_platform_headers)
endfunction()
