# The test processes share one working folder and run in parallel, so a file
# written there by one test can be read or overwritten by another. Every test
# writes into a folder of its own; this script, run before and after the
# tests, empties the shared folder and then checks that nothing landed in it.
#   cmake -DFOLDER=<dir> -DMODE=empty|check -P working_folder.cmake
if(MODE STREQUAL "empty")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB left RELATIVE "${FOLDER}" "${FOLDER}/*")
  if(left)
    message(FATAL_ERROR "Tests left files in the shared working folder ${FOLDER}: ${left}")
  endif()
else()
  message(FATAL_ERROR "MODE must be empty or check")
endif()
