# The table fitter: fits the six pattern tables to a strong engine's moves,
# through the engine's own evaluators. The build keeps it compiling; it runs
# only on demand (data/TesselData/README.md says how):
#   cmake --build <build> --target fit-pattern-tables
#   cmake --build <build> --target check-fitted-tables
file(GLOB TESSEL_FIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fit/*.cpp)
list(REMOVE_ITEM TESSEL_FIT_SOURCES ${CMAKE_SOURCE_DIR}/tools/fit/main.cpp)
add_library(tessel-fit STATIC ${TESSEL_FIT_SOURCES})
target_link_libraries(tessel-fit PUBLIC tessel)
add_executable(fit_pattern_tables ${CMAKE_SOURCE_DIR}/tools/fit/main.cpp)
target_link_libraries(fit_pattern_tables PRIVATE tessel-fit)

# The committed fit read these files, in this order.
set(fit_committed_data
  ${CMAKE_SOURCE_DIR}/data/labelled/strong-moves.txt ${CMAKE_SOURCE_DIR}/data/labelled/tessel-games.txt)
set(TESSEL_FIT_DATA "${fit_committed_data}" CACHE STRING "Labelled positions the table fitter reads (a list)")
set(TESSEL_FIT_THREADS 4 CACHE STRING "Threads of the table fitter (more than 4 gain nothing)")

# fit_data_args: --data before each file of the list.
function(tessel_fit_data_args files)
  set(args)
  foreach(file ${files})
    list(APPEND args --data ${file})
  endforeach()
  set(fit_data_args ${args} PARENT_SCOPE)
endfunction()

tessel_fit_data_args("${TESSEL_FIT_DATA}")
add_custom_target(fit-pattern-tables
  COMMAND fit_pattern_tables ${fit_data_args} --start ${CMAKE_SOURCE_DIR}/data/hand
          --out ${CMAKE_SOURCE_DIR}/data/fitted --held-out ${CMAKE_BINARY_DIR}/fit-held-out.txt
          --threads ${TESSEL_FIT_THREADS}
  DEPENDS fit_pattern_tables
  COMMENT "Fitting the pattern tables into data/fitted"
  VERBATIM)

# The committed fit comes back byte for byte from the repository's data,
# with one thread and with four (CI runs this).
tessel_fit_data_args("${fit_committed_data}")
set(fit_check ${CMAKE_BINARY_DIR}/fit-check)
add_custom_target(check-fitted-tables
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${fit_check}
  COMMAND fit_pattern_tables ${fit_data_args} --start ${CMAKE_SOURCE_DIR}/data/hand --out ${fit_check}/1 --threads 1
  COMMAND diff -r ${CMAKE_SOURCE_DIR}/data/fitted ${fit_check}/1
  COMMAND fit_pattern_tables ${fit_data_args} --start ${CMAKE_SOURCE_DIR}/data/hand --out ${fit_check}/4 --threads 4
  COMMAND diff -r ${CMAKE_SOURCE_DIR}/data/fitted ${fit_check}/4
  DEPENDS fit_pattern_tables
  COMMENT "Refitting the pattern tables with 1 and 4 threads and comparing them with data/fitted"
  VERBATIM)

# Its test needs the fitter's library. The test target exists only once the
# root list has been read, and not at all without GoogleTest.
function(tessel_link_fit_test)
  if(TARGET fit_tables_test)
    target_link_libraries(fit_tables_test PRIVATE tessel-fit)
  endif()
endfunction()
cmake_language(DEFER CALL tessel_link_fit_test)
