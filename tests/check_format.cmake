cmake_policy(SET CMP0009 NEW)
# Every C++ file of the source tree is laid out as .clang-format says:
#   cmake -DCLANG_FORMAT=clang-format -DSOURCE_DIR=... -P check_format.cmake
# Build folders inside the tree (build*/) are left out.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(FILTER files EXCLUDE REGEX "^build[^/]*/")
list(FILTER files EXCLUDE REGEX "^\\.")
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Files above are not formatted: run clang-format -i on them")
endif()
