# Line tables of the threat-space search (threat classifier, three-cost
# squares): generated from tools/threat_lines_rules.txt at build time.
add_executable(threat_lines_gen ${CMAKE_SOURCE_DIR}/tools/threat_lines_gen.cpp)

set(THREAT_LINES_RULES ${CMAKE_SOURCE_DIR}/tools/threat_lines_rules.txt)
set(THREAT_LINES_TABLES
  ${CMAKE_BINARY_DIR}/generated/line_threat_table.cpp
  ${CMAKE_BINARY_DIR}/generated/cost_squares_table.cpp)
add_custom_command(
  OUTPUT ${THREAT_LINES_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND threat_lines_gen ${THREAT_LINES_RULES} ${THREAT_LINES_TABLES}
  DEPENDS threat_lines_gen ${THREAT_LINES_RULES}
  COMMENT "Generating the line threat and three-cost-square tables"
  VERBATIM)
target_sources(tessel PRIVATE ${THREAT_LINES_TABLES})
