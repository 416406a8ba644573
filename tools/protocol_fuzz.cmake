# The protocol fuzzer: a hostile manager for the engine executable (a tool for
# people and CI, not a generator).
add_executable(protocol_fuzz
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/model.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/generator.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/runner.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/engine_pipe.cpp)
target_include_directories(protocol_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(protocol_fuzz PRIVATE TESSEL_EXE="$<TARGET_FILE:pbrain-tessel>")
add_dependencies(protocol_fuzz pbrain-tessel)
