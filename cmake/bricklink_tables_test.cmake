# Checks that cmake/bricklink_tables.cmake turns good tables into C++ and
# stops at a malformed row, naming its file and line.
#   cmake -DWORK=folder -P bricklink_tables_test.cmake
set(script ${CMAKE_CURRENT_LIST_DIR}/bricklink_tables.cmake)
set(colour_header "ldraw_code,ldraw_name,bricklink_id,bricklink_name,rebrickable_id,evidence")
set(good_colour "4,Red,5,Red,4,4 of 4 sources agree; checked")
set(part_header "ldraw_part,bricklink_item")
file(MAKE_DIRECTORY ${WORK})

# run(NAME COLOUR_ROW PART_ROW EXPECTED): EXPECTED is "ok" or the words the
# error must hold.
function(run name colour_row part_row expected)
  file(WRITE ${WORK}/colours.csv "${colour_header}\r\n${good_colour}\r\n${colour_row}\r\n")
  file(WRITE ${WORK}/parts.csv "${part_header}\n6141,4073\n${part_row}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCOLOURS=${WORK}/colours.csv -DPARTS=${WORK}/parts.csv
                          -DOUTPUT=${WORK}/tables.cpp -P ${script}
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")  # CMake folds long messages
  if(expected STREQUAL "ok")
    file(READ ${WORK}/tables.cpp code)
    if(NOT status EQUAL 0 OR NOT code MATCHES "\\{4, \"Red\", 5\\}" OR NOT code MATCHES "\\{\"6141\", \"4073\"\\}")
      message(SEND_ERROR "${name}: not built: ${error}")
    endif()
  elseif(status EQUAL 0 OR NOT error MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected an error holding \"${expected}\", got status ${status}: ${error}")
  endif()
  file(REMOVE ${WORK}/tables.cpp)
endfunction()

run("good rows" "71,Light_Bluish_Grey,86,Light Bluish Gray,71,agree" "3815,970" ok)
run("no BrickLink colour" "44,Trans_Bright_Reddish_Lilac,,,236,one source" "!93221,LDraw has only one version" ok)
run("a field short" "71,Light_Bluish_Grey,86,71,agree" "3815,970" "colours.csv:3: 5 fields, not 6")
run("code not a number" "7x,Light_Bluish_Grey,86,L,71,agree" "3815,970" "colours.csv:3: ldraw_code")
run("id not a number" "71,Light_Bluish_Grey,8 6,L,71,agree" "3815,970" "colours.csv:3: bricklink_id")
run("name with a space" "71,Light Bluish Grey,86,L,71,agree" "3815,970" "colours.csv:3: ldraw_name")
run("code and name twice" "4,RED,5,Red,4,again" "3815,970" "colours.csv:3: code and name given twice")
run("quotes" "71,\"Light\",86,L,71,agree" "3815,970" "colours.csv:3: quotes")
run("item with a space" "71,Light_Bluish_Grey,86,L,71,agree" "3815,97 0" "parts.csv:3: bricklink_item")
run("part twice" "71,Light_Bluish_Grey,86,L,71,agree" "6141,4074" "parts.csv:3: ldraw_part given twice")
run("item empty" "71,Light_Bluish_Grey,86,L,71,agree" "3815," "parts.csv:3: bricklink_item")
