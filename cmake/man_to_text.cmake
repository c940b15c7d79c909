# Formats a manual page as plain text, as man shows it without highlighting:
#   cmake -DGROFF=<groff> -DPAGE=<page.1> -DTEXT=<out.txt> -P man_to_text.cmake
# A warning of groff fails the build, as it fails the manual page test.
execute_process(COMMAND ${GROFF} -ww -man -Tascii -P-cbou ${PAGE}
  OUTPUT_FILE ${TEXT}.tmp ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  file(REMOVE ${TEXT}.tmp)
  message(FATAL_ERROR "groff could not format ${PAGE} (${result}):\n${warnings}")
endif()
file(RENAME ${TEXT}.tmp ${TEXT})
