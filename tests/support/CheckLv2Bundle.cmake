# Reads the built LV2 bundle with lilv's tools, as LV2 hosts read it: lv2ls must list the
# plug-in's URI and nothing else; lv2info its name, audio and atom ports, the latency port it
# reports latency on, and the factory presets; the parameters' names come from the bundle's
# Turtle, which lv2info does not print.
#   cmake -DBUNDLE=<Vexotune.lv2> -DURI=<plug-in URI> -P CheckLv2Bundle.cmake
if(NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "LV2 bundle not found at '${BUNDLE}'")
endif()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "`${command}` failed (${status}):\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# Only this bundle's folder, not the system's LV2 folders.
get_filename_component(folder "${BUNDLE}" DIRECTORY)
set(ENV{LV2_PATH} "${folder}")

run(lv2ls)
if(NOT output STREQUAL "${URI}\n")
    message(FATAL_ERROR "lv2ls lists '${output}', not ${URI}")
endif()

run(lv2info "${URI}")
set(info "${output}")

# The port lv2info says reports the latency must be the one with the symbol "latency".
if(NOT info MATCHES "Has latency: +yes, reported by port ([0-9]+)")
    message(FATAL_ERROR "lv2info reports no latency port:\n${info}")
endif()
set(latency_port "${CMAKE_MATCH_1}")
string(REGEX MATCH "\tPort ${latency_port}:\n([^\n]+\n)+" latency_block "${info}")
foreach(line IN ITEMS "#OutputPort\n" "#ControlPort\n" "Symbol: +latency\n" "#reportsLatency\n")
    if(NOT latency_block MATCHES "${line}")
        message(FATAL_ERROR "port ${latency_port}, the latency port, lacks '${line}':\n${latency_block}")
    endif()
endforeach()

# Every port, named by its symbol and name.
set(ports
    "audio_in_1|Audio In 1" "audio_in_2|Audio In 2" "audio_out_1|Audio Out 1" "audio_out_2|Audio Out 2"
    "in|In" "out|Out" "latency|Latency" "freeWheeling|Free Wheeling" "enabled|Enabled")
foreach(port IN LISTS ports)
    string(REPLACE "|" ";" port "${port}")
    list(GET port 0 symbol)
    list(GET port 1 name)
    if(NOT info MATCHES "\n\t\tSymbol: +${symbol}\n\t\tName: +${name}\n")
        message(FATAL_ERROR "lv2info lists no port '${symbol}' named '${name}':\n${info}")
    endif()
endforeach()
string(REGEX MATCHALL "\n\tPort [0-9]+:" listed "${info}")
list(LENGTH listed port_count)
list(LENGTH ports expected_count)
if(NOT port_count EQUAL expected_count)
    message(FATAL_ERROR "lv2info lists ${port_count} ports, not ${expected_count}:\n${info}")
endif()

foreach(line IN ITEMS "Name: +Vexotune\n" "Author: +Kestrowe\n" "Author Email: +mailto:plugins@kestrowe.com\n"
                      "Author Homepage: +https://kestrowe.com\n" "Class: +Plugin\n" "#X11UI\n"
                      "\t +Init\n" "\t +Arp Climber\n" "\t +Half-Strength Arp\n")
    if(NOT info MATCHES "${line}")
        message(FATAL_ERROR "lv2info prints no line matching '${line}':\n${info}")
    endif()
endforeach()
# Every factory program is an LV2 preset.
if(NOT info MATCHES "Presets: *\n((\t +[^\n]+\n)+)")
    message(FATAL_ERROR "lv2info lists no presets:\n${info}")
endif()
string(REGEX MATCHALL "\n" preset_lines "\n${CMAKE_MATCH_1}")
list(LENGTH preset_lines preset_count)
math(EXPR preset_count "${preset_count} - 1")
if(NOT preset_count EQUAL 26)
    message(FATAL_ERROR "lv2info lists ${preset_count} presets, not the 26 factory programs:\n${info}")
endif()

# The parameters, by the names the editor and the VST3 show.
file(READ "${BUNDLE}/dsp.ttl" turtle)
foreach(parameter IN ITEMS "wheel|Wheel" "lowLimit|Low Limit" "mode|Pattern" "division|Step Length"
                           "mix|Mix" "output|Output" "step32|Step 32")
    string(REPLACE "|" ";" parameter "${parameter}")
    list(GET parameter 0 id)
    list(GET parameter 1 name)
    if(NOT turtle MATCHES "\nplug:${id}\n[^\n]*lv2:Parameter ;\n[^.]*rdfs:label \"${name}\"")
        message(FATAL_ERROR "the bundle's Turtle declares no parameter ${id} named '${name}'")
    endif()
endforeach()
message("lv2ls and lv2info read ${URI}: ${port_count} ports, latency on port ${latency_port}, "
    "${preset_count} presets")
