# The program that writes the hand-ruled pattern tables into data/hand/. What
# ships is data/TesselData/: the move evaluator's tables there come from the
# fitter, the position evaluator's are the hand-ruled ones. The build does not
# run the program; it is built to stay compilable, and tests check that
# data/hand/ is exactly what its rules write and that the shipped position
# tables are those. Regenerate after changing a rule with
#   cmake --build <build> --target regenerate-pattern-tables
add_executable(make_pattern_tables ${CMAKE_SOURCE_DIR}/tools/make_tables.cpp)
# Only the classifier's constants: the program links nothing of the engine.
target_include_directories(make_pattern_tables PRIVATE ${CMAKE_SOURCE_DIR})

add_custom_target(regenerate-pattern-tables
  COMMAND make_pattern_tables ${CMAKE_SOURCE_DIR}/data/hand
  DEPENDS make_pattern_tables
  COMMENT "Writing the hand-ruled pattern tables into data/hand")

add_test(NAME PatternData.HandTablesMatchTheirRules
  COMMAND make_pattern_tables --check ${CMAKE_SOURCE_DIR}/data/hand)

foreach(table E6Ertek E6Sajat)
  add_test(NAME PatternData.Shipped${table}IsHandRuled
    COMMAND ${CMAKE_COMMAND} -E compare_files ${CMAKE_SOURCE_DIR}/data/hand/${table}.dat
            ${CMAKE_SOURCE_DIR}/data/TesselData/${table}.dat)
endforeach()
