# Runs the layer check on one fixture tree and passes only when the check
# fails and names the expected forbidden include:
#   cmake -DCHECK=<check_layers.cmake> -DTABLE=<table> -DSOURCE_DIR=<fixture>
#         -DEXPECTED=<text> -P expect_refusal.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -DTABLE=${TABLE} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the layer check accepted ${SOURCE_DIR}:\n${output}")
endif()
string(FIND "${output}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the layer check did not say \"${EXPECTED}\":\n${output}")
endif()
message("refused as expected: ${EXPECTED}")
