# VST3 bundles: zv_add_vst3_bundle(<target> NAME <bundle name> SOURCES ... LIBS ... [RESOURCES ...]
# [EXTRA_EXPORTS ...] [NO_INSTALL]) builds a MODULE library into <build>/vst3/<NAME>.vst3/Contents/<arch>-linux/
# <NAME>.so, copies the resource files into Contents/Resources/, exports exactly GetPluginFactory, ModuleEntry and
# ModuleExit plus the EXTRA_EXPORTS of a module that answers other formats too (checked after every link with nm),
# and installs the bundle into ZV_VST3_INSTALL_DIR unless NO_INSTALL is given.
#
# Run as a script (cmake -DNM=<nm> -DMODULE=<file> [-DEXPORTS=a,b] -P ZvVst3Bundle.cmake) it performs that
# export check; EXPORTS defaults to the three VST3 entries.

set(ZV_VST3_EXPORTS GetPluginFactory ModuleEntry ModuleExit)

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
  if(DEFINED EXPORTS)
    string(REPLACE "," ";" expected "${EXPORTS}")
  else()
    set(expected ${ZV_VST3_EXPORTS})
  endif()
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${MODULE} exports [${found}], expected exactly [${expected}]")
  endif()
  return()
endif()

set(ZV_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Folder into which the VST3 bundles are installed")
set(ZV_VST3_BUNDLE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# zv_export_only(<target> <label> <symbol>...): the module exports exactly these symbols (a version script; each
# one pulled out of the static libraries, a missing one a link error) and nm checks it after every link.
function(zv_export_only target label)
  set(exports ${ARGN})
  set(map "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map")
  list(JOIN exports "; " exported)
  list(JOIN exports "," exports_text)
  file(WRITE "${map}" "{\n  global: ${exported};\n  local: *;\n};\n")
  set(undefined)
  foreach(symbol IN LISTS exports)
    list(APPEND undefined "LINKER:--undefined=${symbol}")
  endforeach()
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${map}" "LINKER:--no-undefined" ${undefined})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${target}> "-DEXPORTS=${exports_text}"
            -P "${ZV_VST3_BUNDLE_SCRIPT}"
    COMMENT "Checking the exports of ${label}"
    VERBATIM)
endfunction()

function(zv_add_vst3_bundle target)
  cmake_parse_arguments(ARG "NO_INSTALL" "NAME" "SOURCES;LIBS;RESOURCES;EXTRA_EXPORTS" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "zv_add_vst3_bundle(${target}): NAME is required")
  endif()
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "zv_add_vst3_bundle(${target}): SOURCES are required")
  endif()

  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(arch "x86_64")
  else()
    set(arch "${CMAKE_SYSTEM_PROCESSOR}")
  endif()
  set(bundle "${CMAKE_BINARY_DIR}/vst3/${ARG_NAME}.vst3")
  set(binary_dir "${bundle}/Contents/${arch}-linux")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zv_warnings)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${ARG_NAME}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${binary_dir}"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  zv_export_only(${target} "${ARG_NAME}.vst3" ${ZV_VST3_EXPORTS} ${ARG_EXTRA_EXPORTS})

  if(ARG_RESOURCES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/Contents/Resources"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${ARG_RESOURCES} "${bundle}/Contents/Resources/"
      VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_RESOURCES})
  endif()

  if(NOT ARG_NO_INSTALL)
    set(destination "${ZV_VST3_INSTALL_DIR}/${ARG_NAME}.vst3/Contents")
    install(TARGETS ${target} LIBRARY DESTINATION "${destination}/${arch}-linux")
    if(ARG_RESOURCES)
      install(FILES ${ARG_RESOURCES} DESTINATION "${destination}/Resources")
    endif()
  endif()

  set_target_properties(${target} PROPERTIES ZV_VST3_BUNDLE_DIR "${bundle}")
endfunction()
