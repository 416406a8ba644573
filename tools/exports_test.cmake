# The exports test loads a small module that calls the engine's exported
# functions by name. The module stays unlinked against the engine: the
# dynamic loader binds its references to the symbols its host exports.
add_library(tessel_export_probe MODULE ${CMAKE_SOURCE_DIR}/tests/support_module/export_probe.cpp)
set_target_properties(tessel_export_probe PROPERTIES
  PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testmodules)
target_link_libraries(tessel_export_probe PRIVATE ${CMAKE_DL_LIBS})

# The test targets exist only after this file has been included: wire the
# test up at the end of the directory. The test executable exports the same
# eight names as the engine, so it can host the module.
function(tessel_wire_exports_test)
  if(TARGET exports_test)
    add_dependencies(exports_test tessel_export_probe)
    target_compile_definitions(exports_test PRIVATE
      TESSEL_EXPORT_PROBE="$<TARGET_FILE:tessel_export_probe>")
    target_link_options(exports_test PRIVATE
      -Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/brain/exports.list)
  endif()
endfunction()
cmake_language(DEFER CALL tessel_wire_exports_test)
