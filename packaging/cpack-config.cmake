# Run by cpack before it builds the package. Two builds of one commit give the
# same package: every time stamp in it is SOURCE_DATE_EPOCH, which, when the
# caller sets none, is the time of the last commit.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_OKANDU_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE gitResult ERROR_QUIET)
  if(gitResult EQUAL 0 AND commitTime MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${commitTime}")
  endif()
endif()
