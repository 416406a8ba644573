# The table fitter: fits the six pattern tables to a strong engine's moves,
# through the engine's own evaluators. The build keeps it compiling; it runs
# only on demand (data/TesselData/README.md says how):
#   cmake --build <build> --target fit-pattern-tables
file(GLOB TESSEL_FIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fit/*.cpp)
list(REMOVE_ITEM TESSEL_FIT_SOURCES ${CMAKE_SOURCE_DIR}/tools/fit/main.cpp)
add_library(tessel-fit STATIC ${TESSEL_FIT_SOURCES})
target_link_libraries(tessel-fit PUBLIC tessel)
add_executable(fit_pattern_tables ${CMAKE_SOURCE_DIR}/tools/fit/main.cpp)
target_link_libraries(fit_pattern_tables PRIVATE tessel-fit)

set(TESSEL_FIT_DATA
  "${CMAKE_SOURCE_DIR}/../shared/data/strong-moves.txt;${CMAKE_SOURCE_DIR}/data/labelled/tessel-games.txt"
  CACHE STRING "Labelled positions the table fitter reads (a list)")
set(fit_data_args)
foreach(file ${TESSEL_FIT_DATA})
  list(APPEND fit_data_args --data ${file})
endforeach()
add_custom_target(fit-pattern-tables
  COMMAND fit_pattern_tables ${fit_data_args} --start ${CMAKE_SOURCE_DIR}/data/hand
          --out ${CMAKE_SOURCE_DIR}/data/fitted --held-out ${CMAKE_BINARY_DIR}/fit-held-out.txt --threads 4
  DEPENDS fit_pattern_tables
  COMMENT "Fitting the pattern tables into data/fitted"
  VERBATIM)

# Its test needs the fitter's library. The test target exists only once the
# root list has been read, and not at all without GoogleTest.
function(tessel_link_fit_test)
  if(TARGET fit_tables_test)
    target_link_libraries(fit_tables_test PRIVATE tessel-fit)
  endif()
endfunction()
cmake_language(DEFER CALL tessel_link_fit_test)
