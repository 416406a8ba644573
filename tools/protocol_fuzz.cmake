# The protocol fuzzer: a hostile manager for the engine executable (a tool for
# people and CI, not a generator).
add_executable(protocol_fuzz
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/model.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/generator.cpp
  ${CMAKE_SOURCE_DIR}/tools/protocol_fuzz/runner.cpp)
target_link_libraries(protocol_fuzz PRIVATE tessel-engine-pipe)
target_compile_definitions(protocol_fuzz PRIVATE TESSEL_EXE="$<TARGET_FILE:pbrain-tessel>")
add_dependencies(protocol_fuzz pbrain-tessel)
