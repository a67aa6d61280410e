# Runs lupdate over the texts marked in the sources into the translation tables TS_FILES, which it
# creates or updates:
#   cmake -DLUPDATE=... -DSOURCE_DIR=src -DWORK_DIR=dir -DTS_FILES="a.ts;b.ts" -P update_translations.cmake
# lupdate reads a copy of the files that mark texts, with each BMS_TR( spelled as the
# QT_TRANSLATE_NOOP("bms", it stands for: every text lands in the context "bms" whatever namespace or
# class it is written in (lupdate would take QT_TR_NOOP's context from the scope it guesses). No
# source locations: the tables change when a text does, not when a line moves.
set(copy ${WORK_DIR}/marked)
file(REMOVE_RECURSE ${copy})
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(REMOVE_ITEM sources link/message.h) # defines the marker, marks nothing
foreach(source ${sources})
  file(READ ${SOURCE_DIR}/${source} text)
  string(FIND "${text}" "BMS_TR(" at)
  if(at EQUAL -1)
    continue()
  endif()
  string(REPLACE "BMS_TR(" "QT_TRANSLATE_NOOP(\"bms\", " text "${text}")
  file(WRITE ${copy}/${source} "${text}")
endforeach()
execute_process(
  COMMAND ${LUPDATE} -silent -no-obsolete -locations none -extensions cpp,h ${copy} -ts ${TS_FILES}
  RESULT_VARIABLE result
  ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${copy})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${errors}")
endif()
