# Line evaluation tree of the imagined-stone evaluators: built from the line
# rules at build time.
add_executable(line_tree_gen ${CMAKE_SOURCE_DIR}/tools/line_tree_gen.cpp)
target_include_directories(line_tree_gen PRIVATE ${CMAKE_SOURCE_DIR})

set(LINE_TREE_TABLE ${CMAKE_BINARY_DIR}/generated/line_tree_table.cpp)
add_custom_command(
  OUTPUT ${LINE_TREE_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND line_tree_gen ${LINE_TREE_TABLE}
  DEPENDS line_tree_gen
  COMMENT "Generating the line evaluation tree"
  VERBATIM)
target_sources(tessel PRIVATE ${LINE_TREE_TABLE})
