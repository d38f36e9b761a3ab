# Writes the manual page of vodeza-cli with help2man from the program's own
# --help, the help of each command following in a section of its own, so the
# page says what the program says. Run as a script:
#   cmake -DCLI=<vodeza-cli> -DHELP2MAN=<help2man> -DWORK=<folder>
#         -DOUTPUT=<vodeza-cli.1> -P ManPage.cmake
# The version is the one `vodeza-cli --version` prints.
# and compresses it, as Debian keeps manual pages, into OUTPUT.gz.
set(commands analyze batch chart import)
set(include "${WORK}/vodeza-cli.h2m")
set(text "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND "${CLI}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${command} --help failed: ${status}")
  endif()
  # roff reads a backslash as an escape and a line starting with a dot or an
  # apostrophe as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"vodeza-cli ${command}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE "${include}" "${text}")
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1
          "--name=S-P chart and item analysis of a multiple-choice test"
          "--include=${include}" "--output=${OUTPUT}" "${CLI}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
# -n: no name or time in the header, so the same page compresses the same.
execute_process(COMMAND gzip -9nf "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
