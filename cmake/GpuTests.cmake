# Tests that need a device run for real on Mesa's software Vulkan driver
# (lavapipe) inside a private X server. ilvo_add_gpu_test registers any
# command (a test program, or the game with its options) as a CTest test
# labelled gpu, run under xvfb-run with the loader pointed at lavapipe alone.
# A "[vulkan] Validation Error" line anywhere in its output fails it.
find_program(ILVO_XVFB_RUN xvfb-run)
file(GLOB lavapipe_icds
  /usr/share/vulkan/icd.d/lvp_icd*.json
  /usr/local/share/vulkan/icd.d/lvp_icd*.json
  /etc/vulkan/icd.d/lvp_icd*.json)
set(lavapipe_icd)
foreach(icd IN LISTS lavapipe_icds)
  if(NOT lavapipe_icd OR icd MATCHES "${CMAKE_SYSTEM_PROCESSOR}")
    set(lavapipe_icd ${icd})
  endif()
endforeach()
set(ILVO_LAVAPIPE_ICD "${lavapipe_icd}" CACHE FILEPATH "Mesa's lavapipe ICD file, the only driver gpu tests use")
if(NOT ILVO_XVFB_RUN OR NOT ILVO_LAVAPIPE_ICD)
  message(FATAL_ERROR "The gpu tests need xvfb-run and Mesa's lavapipe driver: run scripts/install-deps.sh")
endif()

# ilvo_add_gpu_test(NAME name COMMAND command args... [ENVIRONMENT VAR=value...] [WORKING_DIRECTORY dir])
function(ilvo_add_gpu_test)
  cmake_parse_arguments(ARG "" "NAME;WORKING_DIRECTORY" "COMMAND;ENVIRONMENT" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${ARG_NAME}
    COMMAND ${ILVO_XVFB_RUN} -a -s "-screen 0 1920x1080x24" ${ARG_COMMAND}
    WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
  set(environment VK_DRIVER_FILES=${ILVO_LAVAPIPE_ICD} VK_ICD_FILENAMES=${ILVO_LAVAPIPE_ICD} ${ARG_ENVIRONMENT})
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS gpu
    ENVIRONMENT "${environment}"
    FAIL_REGULAR_EXPRESSION "\\[vulkan\\] Validation Error"
    # xvfb-run -a picks a free display number but two starting at once can
    # pick the same one; one X server at a time avoids that race.
    RESOURCE_LOCK ilvo_xvfb)
endfunction()
