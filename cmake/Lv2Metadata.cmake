# Mends the LV2 metadata that the framework writes into the bundle (cmake -DBUNDLE=<dir> -P this).
#
# The framework's writer gets these wrong for this plug-in, and hosts show the faults:
# - Choice scale points carry normalised positions (0, 0.5, 1) while the parameter's range and
#   every value the plug-in sends and accepts are plain (0, 1, 2): picking a choice from a
#   host's list played a different one. Each scale point becomes the plain value of its choice.
# - Whole numbers are written as Turtle integers, which hosts that read a parameter's default,
#   minimum and maximum as decimals ignore (they showed 0). They are written as decimals.
# - Choices are not marked as whole numbers: they get lv2:integer beside lv2:enumeration.
# - The audio ports are "Audio Out 1" to "Audio Out 14": each gets its bus name and side, and
#   each bus group is marked as a stereo group.
# - The plug-in is not declared a doap:Project, the subject its maintainer and release need.
# - The author's mailbox is written without its mailto: scheme, so it is read as a file path.
# - The plug-in's one program ("Thudwork") is written as a preset that sets nothing but an
#   undeclared Program property, so a host lists a preset that changes nothing and validators
#   report the property; it is left out of the manifest (the plug-in's state does not depend on it).
# Nothing the plug-in binary itself reports (URIs, port indices and symbols, parameter IDs) is
# changed, so the files keep agreeing with the binary. Running the script again on its own
# output changes nothing.
cmake_minimum_required(VERSION 3.22)

if(NOT BUNDLE OR NOT EXISTS "${BUNDLE}/dsp.ttl" OR NOT EXISTS "${BUNDLE}/manifest.ttl")
    message(FATAL_ERROR "Lv2Metadata: no LV2 bundle with dsp.ttl and manifest.ttl at '${BUNDLE}'")
endif()

# --- manifest.ttl: no program presets -------------------------------------------------------
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(REGEX REPLACE
    "<[^>\n]*>\n\ta pset:Preset ;\n\tlv2:appliesTo <[^>\n]*> ;\n\trdfs:label \"[^\"\n]*\" ;\n\tstate:state \\[ <[^>\n]*:Program> [^\n]*\n\n?"
    "" manifest "${manifest}")
file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")

# --- dsp.ttl ---------------------------------------------------------------------------------
file(READ "${BUNDLE}/dsp.ttl" dsp)

# Parameters: one block per parameter, from "plug:<id>\n\ta lv2:Parameter ;" to " .\n".
set(marker "\n\ta lv2:Parameter ;\n")
set(result "")
set(rest "${dsp}")
while(TRUE)
    string(FIND "${rest}" "${marker}" at)
    if(at EQUAL -1)
        string(APPEND result "${rest}")
        break()
    endif()
    # Start of the block: the line before the marker.
    string(SUBSTRING "${rest}" 0 ${at} head)
    string(FIND "${head}" "\n" lineStart REVERSE)
    math(EXPR blockStart "${lineStart} + 1")
    string(SUBSTRING "${rest}" 0 ${blockStart} before)
    string(APPEND result "${before}")
    string(SUBSTRING "${rest}" ${blockStart} -1 rest)
    string(FIND "${rest}" " .\n" blockEnd)
    if(blockEnd EQUAL -1)
        message(FATAL_ERROR "Lv2Metadata: a parameter block in dsp.ttl has no end")
    endif()
    math(EXPR blockEnd "${blockEnd} + 3")
    string(SUBSTRING "${rest}" 0 ${blockEnd} block)
    string(SUBSTRING "${rest}" ${blockEnd} -1 rest)

    if(block MATCHES "lv2:scalePoint")
        if(NOT block MATCHES "lv2:minimum (-?[0-9]+)(\\.0)?[ \t]*;")
            message(FATAL_ERROR "Lv2Metadata: a choice without a whole-number minimum:\n${block}")
        endif()
        set(minimum ${CMAKE_MATCH_1})
        if(NOT block MATCHES "lv2:maximum (-?[0-9]+)(\\.0)?[ \t]*;")
            message(FATAL_ERROR "Lv2Metadata: a choice without a whole-number maximum:\n${block}")
        endif()
        set(maximum ${CMAKE_MATCH_1})
        string(REGEX MATCHALL "rdf:value [^ ;\n]+" points "${block}")
        list(LENGTH points count)
        math(EXPR span "${maximum} - ${minimum} + 1")
        if(NOT count EQUAL span)
            message(FATAL_ERROR "Lv2Metadata: ${count} scale points for the range ${minimum} to ${maximum}:\n${block}")
        endif()
        # The i-th point is the i-th whole value of the range: what the plug-in plays for it.
        set(mended "")
        set(tail "${block}")
        set(value ${minimum})
        while(TRUE)
            string(FIND "${tail}" "rdf:value " p)
            if(p EQUAL -1)
                break()
            endif()
            string(SUBSTRING "${tail}" 0 ${p} piece)
            string(APPEND mended "${piece}rdf:value ${value}.0 ;")
            string(SUBSTRING "${tail}" ${p} -1 tail)
            string(FIND "${tail}" ";" semicolon)
            math(EXPR semicolon "${semicolon} + 1")
            string(SUBSTRING "${tail}" ${semicolon} -1 tail)
            math(EXPR value "${value} + 1")
        endwhile()
        string(APPEND mended "${tail}")
        set(block "${mended}")
        string(REPLACE "lv2:portProperty lv2:enumeration ;" "lv2:portProperty lv2:enumeration , lv2:integer ;" block "${block}")
    endif()
    # Whole numbers as decimals.
    string(REGEX REPLACE "(lv2:(default|minimum|maximum) -?[0-9]+)([ \t]+[;.])" "\\1.0\\3" block "${block}")
    string(APPEND result "${block}")
endwhile()
set(dsp "${result}")

# Output buses: each group is a stereo group, each port is named after its bus and side.
set(bus 1)
while(TRUE)
    if(NOT dsp MATCHES "plug:output_group_${bus}\n\ta pg:OutputGroup[^;]*;\n\tlv2:name \"([^\"]*)\"")
        break()
    endif()
    set(busName_${bus} "${CMAKE_MATCH_1}")
    string(REPLACE "plug:output_group_${bus}\n\ta pg:OutputGroup ;\n"
                   "plug:output_group_${bus}\n\ta pg:OutputGroup , pg:StereoGroup ;\n" dsp "${dsp}")
    math(EXPR bus "${bus} + 1")
endwhile()
set(port 1)
while(TRUE)
    if(NOT dsp MATCHES "lv2:name \"Audio Out ${port}\" ;\n\t\tpg:group plug:output_group_([0-9]+) ;\n(\t\tlv2:portProperty [^\n]*\n)?\t\tlv2:designation <http://lv2plug.in/ns/ext/port-groups#(left|right)>")
        break()
    endif()
    set(b ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_3 STREQUAL "left")
        set(side "L")
    else()
        set(side "R")
    endif()
    string(REPLACE "lv2:name \"Audio Out ${port}\" ;\n" "lv2:name \"${busName_${b}} ${side}\" ;\n" dsp "${dsp}")
    math(EXPR port "${port} + 1")
endwhile()

# The plug-in is a project in the sense of the vocabulary its maintainer and release come from.
string(REPLACE "\ta lv2:InstrumentPlugin ;\n" "\ta lv2:InstrumentPlugin , doap:Project ;\n" dsp "${dsp}")

# The author's mailbox is a mailto: URI.
string(REGEX REPLACE "foaf:mbox <([^:>]+@[^>]+)>" "foaf:mbox <mailto:\\1>" dsp "${dsp}")

file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")
