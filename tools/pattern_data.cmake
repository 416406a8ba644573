# The program that writes the six pattern tables of data/TesselData/. The
# committed .dat files are what ships, so the build does not run it; it is
# built to stay compilable, and a test checks that the committed files are
# exactly what its rules write. Regenerate after changing a rule with
#   cmake --build <build> --target regenerate-pattern-tables
add_executable(make_pattern_tables ${CMAKE_SOURCE_DIR}/data/TesselData/make_tables.cpp)

add_custom_target(regenerate-pattern-tables
  COMMAND make_pattern_tables ${CMAKE_SOURCE_DIR}/data/TesselData
  DEPENDS make_pattern_tables
  COMMENT "Writing the pattern tables into data/TesselData")

add_test(NAME PatternData.CommittedTablesMatchTheirRules
  COMMAND make_pattern_tables --check ${CMAKE_SOURCE_DIR}/data/TesselData)
