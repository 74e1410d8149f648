# cmake -DIN=manual.txt -DOUT=quillmere.1 -DVERSION=X.Y.Z -P manual_page.cmake: writes the manual
# page of the text that `quillmere -help` prints, so that the two are one source.
#
# The text's shape: the first line is "NAME - WHAT IT IS"; a line "Heading:" at the left margin
# starts a section; a line indented by two spaces is an entry, its term up to the first two spaces
# in a row and its description after them; a line indented further goes on with the description
# above; any other line is running text of the section.
cmake_policy(SET CMP0007 NEW)
file(READ "${IN}" text)
# The text becomes a list of lines: its own semicolons and brackets are kept out of CMake's list
# syntax while it is one.
string(REPLACE ";" "@semicolon@" text "${text}")
string(REPLACE "[" "@open@" text "${text}")
string(REPLACE "]" "@close@" text "${text}")
string(REGEX REPLACE "\n$" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# Roff's own characters in a piece of text: the backslash, the hyphen (a minus in a switch), and a
# control character at the start of a line.
function(roff_text out value)
  string(REPLACE "\\" "\\e" value "${value}")
  string(REPLACE "-" "\\-" value "${value}")
  string(REPLACE "@semicolon@" ";" value "${value}")
  string(REPLACE "@open@" "[" value "${value}")
  string(REPLACE "@close@" "]" value "${value}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

list(POP_FRONT lines first)
string(REGEX MATCH "^([^ ]+) - (.*)$" named "${first}")
if(NOT named)
  message(FATAL_ERROR "${IN}: the first line is not \"NAME - WHAT IT IS\"")
endif()
set(name "${CMAKE_MATCH_1}")
roff_text(summary "${CMAKE_MATCH_2}")
string(TOUPPER "${name}" title)
set(page ".TH ${title} 1 \"\" \"Quillmere ${VERSION}\" \"User Commands\"\n.nh\n.ad l\n.SH NAME\n${name} \\- ${summary}\n")

set(in_text FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    set(in_text FALSE)
  elseif(line MATCHES "^([A-Za-z][A-Za-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" heading)
    string(APPEND page ".SH ${heading}\n")
    set(in_text FALSE)
  elseif(line MATCHES "^  ([^ ].*)$")
    set(entry "${CMAKE_MATCH_1}")
    if(entry MATCHES "^(.*[^ ])  +([^ ].*)$")
      roff_text(term "${CMAKE_MATCH_1}")
      roff_text(description "${CMAKE_MATCH_2}")
      string(APPEND page ".TP\n\\fB${term}\\fR\n${description}\n")
    else()
      roff_text(term "${entry}")
      string(APPEND page ".TP\n\\fB${term}\\fR\n")
    endif()
    set(in_text FALSE)
  elseif(line MATCHES "^   +([^ ].*)$")
    roff_text(description "${CMAKE_MATCH_1}")
    string(APPEND page "${description}\n")
  elseif(line MATCHES "^[^ ]")
    if(NOT in_text)
      string(APPEND page ".PP\n")
      set(in_text TRUE)
    endif()
    roff_text(running "${line}")
    string(APPEND page "${running}\n")
  else()
    message(FATAL_ERROR "${IN}: a line of another shape: \"${line}\"")
  endif()
endforeach()

file(WRITE "${OUT}.tmp" "${page}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
