# cmake -DPROGRAM=... -DARGS=a|b|c -DEXPECT_STATUS=N [-DEXPECT_STDOUT=regex] [-DEXPECT_STDERR=regex]
#       [-DNEEDS_PACK=dir] [-DEXPECT_FILE=file] -P expect_run.cmake
# Runs PROGRAM and fails unless it exits with EXPECT_STATUS, its outputs match, and it wrote
# EXPECT_FILE (removed before the run).
if(NEEDS_PACK AND NOT EXISTS "${NEEDS_PACK}/manifest.json")
  message("SKIPPED: no asset pack at ${NEEDS_PACK}")
  return()
endif()
string(REPLACE "|" ";" args "${ARGS}")
if(EXPECT_FILE)
  file(REMOVE "${EXPECT_FILE}")
endif()
execute_process(COMMAND "${PROGRAM}" ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 120)
set(report "status ${status}\n--- stdout:\n${out}\n--- stderr:\n${err}")
if(NOT status STREQUAL "${EXPECT_STATUS}")
  message(FATAL_ERROR "expected exit status ${EXPECT_STATUS}, got ${report}")
endif()
if(EXPECT_STDOUT AND NOT out MATCHES "${EXPECT_STDOUT}")
  message(FATAL_ERROR "standard output does not match \"${EXPECT_STDOUT}\": ${report}")
endif()
if(EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  message(FATAL_ERROR "standard error does not match \"${EXPECT_STDERR}\": ${report}")
endif()
if(EXPECT_FILE AND NOT EXISTS "${EXPECT_FILE}")
  message(FATAL_ERROR "${EXPECT_FILE} was not written: ${report}")
endif()
