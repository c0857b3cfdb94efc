# Plug-in modules of every format: zv_add_plugin_module(<target> NAME <file name> OUTPUT_DIR <folder>
# [SOURCES ...] LIBS ... EXPORTS ...) builds a MODULE library <OUTPUT_DIR>/<NAME>.so with hidden visibility that
# exports exactly EXPORTS (a version script; each one pulled out of the static libraries, a missing one a link
# error), checked after every link with nm.
#
# Run as a script (cmake -DNM=<nm> -DMODULE=<file> -DEXPORTS=a,b -P ZvPluginModule.cmake) it performs that check.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "nm failed on ${MODULE}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  set(found)
  foreach(line IN LISTS lines)
    # "<address> <type> <name>[@version]"; absolute symbols (type A) are the version nodes themselves.
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) ([^@ ]+)")
      if(NOT CMAKE_MATCH_1 STREQUAL "A")
        list(APPEND found "${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  list(SORT found)
  string(REPLACE "," ";" expected "${EXPORTS}")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${MODULE} exports [${found}], expected exactly [${expected}]")
  endif()
  return()
endif()

include_guard(GLOBAL)
set(ZV_PLUGIN_MODULE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(zv_add_plugin_module target)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT_DIR" "SOURCES;LIBS;EXPORTS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zv_warnings)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${ARG_NAME}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIR}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map")
  list(JOIN ARG_EXPORTS "; " exported)
  list(JOIN ARG_EXPORTS "," exports_text)
  file(WRITE "${map}" "{\n  global: ${exported};\n  local: *;\n};\n")
  set(undefined)
  foreach(symbol IN LISTS ARG_EXPORTS)
    list(APPEND undefined "LINKER:--undefined=${symbol}")
  endforeach()
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${map}" "LINKER:--no-undefined" ${undefined})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${target}> "-DEXPORTS=${exports_text}"
            -P "${ZV_PLUGIN_MODULE_SCRIPT}"
    COMMENT "Checking the exports of ${ARG_NAME}"
    VERBATIM)
endfunction()
