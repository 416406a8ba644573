# Line-shape classifier table: generated from the shape rules at build time.
add_executable(lineshape_gen ${CMAKE_SOURCE_DIR}/tools/lineshape_gen.cpp)
target_include_directories(lineshape_gen PRIVATE ${CMAKE_SOURCE_DIR})

set(LINESHAPE_TABLE ${CMAKE_BINARY_DIR}/generated/line_shape_table.cpp)
add_custom_command(
  OUTPUT ${LINESHAPE_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND lineshape_gen ${CMAKE_SOURCE_DIR}/tools/lineshape_templates.txt ${LINESHAPE_TABLE}
  DEPENDS lineshape_gen ${CMAKE_SOURCE_DIR}/tools/lineshape_templates.txt
  COMMENT "Generating the line-shape table"
  VERBATIM)
target_sources(tessel PRIVATE ${LINESHAPE_TABLE})
