# The translation tables are those lupdate makes of the sources, and every text has its Chinese
# translation (and every Chinese text its English one):
#   cmake -DLUPDATE=... -DSOURCE_DIR=src -DTS_DIR=src/ui/translations -DWORK_DIR=... -P check_translations.cmake
set(tables bmsmon_zh_CN.ts bmsmon_en.ts)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(copies)
foreach(table ${tables})
  configure_file(${TS_DIR}/${table} ${WORK_DIR}/${table} COPYONLY)
  list(APPEND copies ${WORK_DIR}/${table})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DLUPDATE=${LUPDATE} -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}
                        "-DTS_FILES=${copies}"
                        -P ${SOURCE_DIR}/ui/translations/update_translations.cmake
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate: ${errors}")
endif()

set(failures "")
foreach(table ${tables})
  file(READ ${TS_DIR}/${table} committed)
  file(READ ${WORK_DIR}/${table} updated)
  if(NOT committed STREQUAL updated)
    string(APPEND failures "${table} is not what lupdate makes of the sources: cmake --build build --target update_translations\n")
  endif()
  string(REGEX MATCHALL "<context>[ \n]*<name>[^<]*</name>" contexts "${updated}")
  foreach(context ${contexts})
    if(NOT context MATCHES "<name>bms</name>")
      string(APPEND failures "${table}: texts outside the context bms: ${context}\n")
    endif()
  endforeach()
  # Each text without a translation: in Chinese every one, in English those in Chinese characters
  # (UTF-8 lead bytes E4..E9: U+4000..U+9FFF).
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"unfinished\"" open "${updated}")
  foreach(entry ${open})
    string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" text "${entry}")
    string(HEX "${text}" hex)
    if(table STREQUAL "bmsmon_zh_CN.ts" OR hex MATCHES "^([0-9a-f][0-9a-f])*e[4-9]")
      string(APPEND failures "${table}: no translation of \"${text}\"\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
