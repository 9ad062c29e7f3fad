# Runs PROGRAM with ARGS and writes its standard output to OUT; a failure
# fails the build step. cmake -DPROGRAM=... "-DARGS=a;b" -DOUT=... -P run_to_file.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "${PROGRAM} ${ARGS} failed: ${status}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
