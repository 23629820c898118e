# Speaks one voice-over line: the text of a key in a translation file, spoken by espeak-ng,
# warmed and evened with sox and encoded to Ogg Vorbis with oggenc.
#
#   cmake -DTRANSLATION=<file.xml> -DKEY=<key> -DOUTPUT=<file.ogg> -DWORK=<folder>
#         -DESPEAK=<espeak-ng> -DSOX=<sox> -DOGGENC=<oggenc> "-DVOICE=en-gb+f3" -P SpeakVoice.cmake
foreach(name TRANSLATION KEY OUTPUT WORK ESPEAK SOX OGGENC VOICE)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "SpeakVoice: ${name} is required")
  endif()
endforeach()
file(READ "${TRANSLATION}" text)
if(NOT text MATCHES "<String id=\"${KEY}\">([^<]*)</String>")
  message(FATAL_ERROR "SpeakVoice: ${TRANSLATION} has no String '${KEY}'")
endif()
set(line "${CMAKE_MATCH_1}")
foreach(entity "&apos;=''" "&quot;=\"" "&lt;=<" "&gt;=>" "&amp;=&")
  string(FIND "${entity}" "=" at)
  string(SUBSTRING "${entity}" 0 ${at} from)
  math(EXPR start "${at} + 1")
  string(SUBSTRING "${entity}" ${start} -1 to)
  string(REPLACE "${from}" "${to}" line "${line}")
endforeach()
string(REPLACE "''" "'" line "${line}")
file(MAKE_DIRECTORY "${WORK}")
set(raw "${WORK}/${KEY}_raw.wav")
set(warm "${WORK}/${KEY}_warm.wav")
# A little slower and higher than the default: a friendly announcer.
execute_process(COMMAND "${ESPEAK}" -v "${VOICE}" -s 135 -p 55 -a 160 -w "${raw}" "${line}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "SpeakVoice: espeak-ng failed for '${KEY}'")
endif()
# A little room after the line for the reverb to ring out in, low rumble and hiss away,
# a touch of body and room, a short fade at both ends, loud but not clipped.
execute_process(COMMAND "${SOX}" -q "${raw}" -r 22050 "${warm}"
                        pad 0.03 0.25 highpass 100 lowpass 7000 bass +3 200 treble -2 reverb 20 40 40
                        fade t 0.01 -0 0.1 norm -1
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "SpeakVoice: sox failed for '${KEY}'")
endif()
execute_process(COMMAND "${OGGENC}" -Q -q 3 -o "${OUTPUT}.part" "${warm}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "SpeakVoice: oggenc failed for '${KEY}'")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
