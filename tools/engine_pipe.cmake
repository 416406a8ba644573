# The engine over pipes, shared by the protocol tests and the protocol fuzzer.
add_library(tessel-engine-pipe STATIC ${CMAKE_SOURCE_DIR}/tools/engine_pipe/engine_pipe.cpp)
target_include_directories(tessel-engine-pipe PUBLIC ${CMAKE_SOURCE_DIR})
