# VST2 modules: zv_add_vst2_module(<target> NAME <module name> [SOURCES ...] LIBS ... [RESOURCES ...]
# [NO_INSTALL]) builds a MODULE library <build>/vst2/<NAME>.so with hidden visibility and a version script,
# fails the build unless exactly VSTPluginMain and main are exported (checked after every link with nm),
# copies the resource files into <NAME>.resources/ beside it, and installs it into ZV_VST2_INSTALL_DIR
# unless NO_INSTALL is given.

# Set in every folder that includes this file; the functions below are defined once.
set(ZV_VST2_EXPORTS VSTPluginMain main)
include_guard(GLOBAL)
include(ZvPluginModule)

set(ZV_VST2_INSTALL_DIR "$ENV{HOME}/.vst" CACHE PATH "Folder into which the VST2 modules are installed")

function(zv_add_vst2_module target)
  cmake_parse_arguments(ARG "NO_INSTALL" "NAME" "SOURCES;LIBS;RESOURCES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "zv_add_vst2_module(${target}): NAME is required")
  endif()
  set(output_dir "${CMAKE_BINARY_DIR}/vst2")
  # A module made only of static libraries still needs one source of its own.
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}.module.cpp")
  file(GENERATE OUTPUT "${stub}" CONTENT "// ${ARG_NAME}: the entry points come from its libraries.\n")
  zv_add_plugin_module(${target} NAME "${ARG_NAME}" OUTPUT_DIR "${output_dir}" SOURCES ${ARG_SOURCES} "${stub}"
                       LIBS ${ARG_LIBS} EXPORTS ${ZV_VST2_EXPORTS})

  if(ARG_RESOURCES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_dir}/${ARG_NAME}.resources"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${ARG_RESOURCES} "${output_dir}/${ARG_NAME}.resources/"
      VERBATIM)
  endif()

  if(NOT ARG_NO_INSTALL)
    install(TARGETS ${target} LIBRARY DESTINATION "${ZV_VST2_INSTALL_DIR}")
    if(ARG_RESOURCES)
      install(FILES ${ARG_RESOURCES} DESTINATION "${ZV_VST2_INSTALL_DIR}/${ARG_NAME}.resources")
    endif()
  endif()

  set_target_properties(${target} PROPERTIES ZV_VST2_MODULE_FILE "${output_dir}/${ARG_NAME}.so")
endfunction()
