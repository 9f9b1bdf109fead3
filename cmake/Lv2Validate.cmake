# Runs lv2_validate on an LV2 bundle (cmake -DBUNDLE=<dir> -P this) and fails on any error other
# than the framework's own, which are known and which LV2 hosts do not mind:
# - lv2:portProperty (lv2:enumeration, lv2:toggled, and the lv2:integer the project adds to
#   choices beside them) on the plug-in's parameters: the vocabulary defines the property for
#   ports only, but hosts read it on parameters to show lists and switches;
# - the UI listing ui:noUserResize as extension data and opts:interface as an optional feature
#   (each is the other kind); hosts ignore extension data and optional features they do not use.
cmake_minimum_required(VERSION 3.22)
find_program(LV2_VALIDATE lv2_validate REQUIRED)
file(GLOB ttl "${BUNDLE}/*.ttl")
if(NOT ttl)
    message(FATAL_ERROR "Lv2Validate: no .ttl files in '${BUNDLE}'")
endif()
execute_process(COMMAND ${LV2_VALIDATE} ${ttl} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(text "${out}${err}")
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(REGEX MATCH "<([^>]+)>\n\ta lv2:Plugin" _ "${manifest}")
set(uri "${CMAKE_MATCH_1}")

# Each error is a headline and its subject, predicate and object, one per indented line.
string(REPLACE ";" "," text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(unknown "")
set(known 0)
list(LENGTH lines count)
set(i 0)
while(i LESS count)
    list(GET lines ${i} line)
    if(line MATCHES "^error: ")
        set(parts "")
        foreach(k 1 2 3 4)
            math(EXPR j "${i} + ${k}")
            if(j LESS count)
                list(GET lines ${j} next)
                string(STRIP "${next}" next)
                if(next STREQUAL "" AND k EQUAL 1)
                    continue()
                endif()
                list(APPEND parts "${next}")
            endif()
        endforeach()
        list(LENGTH parts n)
        set(subject "")
        set(predicate "")
        set(object "")
        if(n GREATER 2)
            list(GET parts 0 subject)
            list(GET parts 1 predicate)
            list(GET parts 2 object)
        endif()
        set(ok FALSE)
        if(line STREQUAL "error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port>"
           AND subject MATCHES "^${uri}:[A-Za-z]+$"
           AND predicate STREQUAL "http://lv2plug.in/ns/lv2core#portProperty"
           AND object MATCHES "^http://lv2plug.in/ns/lv2core#(enumeration|toggled|integer)$")
            set(ok TRUE)
        elseif(line STREQUAL "error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData>"
               AND subject STREQUAL "${uri}:UI" AND object STREQUAL "http://lv2plug.in/ns/extensions/ui#noUserResize")
            set(ok TRUE)
        elseif(line STREQUAL "error: Object not in range <http://lv2plug.in/ns/lv2core#Feature>"
               AND subject STREQUAL "${uri}:UI" AND object STREQUAL "http://lv2plug.in/ns/ext/options#interface")
            set(ok TRUE)
        endif()
        if(ok)
            math(EXPR known "${known} + 1")
        else()
            string(APPEND unknown "${line} ${subject} ${predicate} ${object}\n")
        endif()
    endif()
    math(EXPR i "${i} + 1")
endwhile()

message(STATUS "lv2_validate: ${known} known errors of the framework's metadata")
if(NOT unknown STREQUAL "")
    message(FATAL_ERROR "lv2_validate found errors in the plug-in's metadata:\n${unknown}")
endif()
if(NOT rc EQUAL 0 AND known EQUAL 0)
    message(FATAL_ERROR "lv2_validate failed:\n${out}${err}")
endif()
