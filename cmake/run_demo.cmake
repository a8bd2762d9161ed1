# Runs the checker, the overview and then the tool on a fresh copy of the
# example league and shows the result. Expects CHECKER, OVERVIEW, TOOL,
# LEAGUE and WORK; EMULATOR may name a program to run them.
file(REMOVE_RECURSE "${WORK}")
file(COPY "${LEAGUE}/" DESTINATION "${WORK}")
file(WRITE "${WORK}/../demo-empty-input" "")

execute_process(
  COMMAND ${EMULATOR} "${CHECKER}"
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE "${WORK}/../demo-empty-input"
  OUTPUT_VARIABLE findings
  RESULT_VARIABLE check_status)
message("---- league-check (exit status ${check_status}) ----")
message("${findings}")

execute_process(
  COMMAND ${EMULATOR} "${OVERVIEW}" .
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE "${WORK}/../demo-empty-input"
  OUTPUT_VARIABLE overview
  RESULT_VARIABLE overview_status)
message("---- league-overview (exit status ${overview_status}) ----")
message("${overview}")

execute_process(
  COMMAND ${EMULATOR} "${TOOL}"
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE "${WORK}/../demo-empty-input"
  OUTPUT_VARIABLE console
  RESULT_VARIABLE status)

message("---- league-valuation (exit status ${status}) ----")
message("${console}")
file(GLOB reports RELATIVE "${WORK}" "${WORK}/INFO_*")
list(SORT reports)
foreach(report IN LISTS reports)
  file(READ "${WORK}/${report}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  message("---- ${report} ----\n${text}")
endforeach()
