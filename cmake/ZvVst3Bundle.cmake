# VST3 bundles: zv_add_vst3_bundle(<target> NAME <bundle name> SOURCES ... LIBS ... [RESOURCES ...]
# [EXTRA_EXPORTS ...] [INSTALL_DIR <folder>] [NO_INSTALL]) builds a MODULE library into <build>/vst3/<NAME>.vst3/
# Contents/<arch>-linux/<NAME>.so, copies the resource files into Contents/Resources/, exports exactly
# GetPluginFactory, ModuleEntry and ModuleExit plus the EXTRA_EXPORTS of a module that answers other formats too
# (checked after every link with nm), and installs the bundle into ZV_VST3_INSTALL_DIR unless NO_INSTALL is given.
# A bundle installed into another INSTALL_DIR (one no host scans) also removes the bundle of its name that an
# earlier install left in ZV_VST3_INSTALL_DIR, and nothing else there.

include_guard(GLOBAL)
include(ZvPluginModule)

set(ZV_VST3_EXPORTS GetPluginFactory ModuleEntry ModuleExit)
set(ZV_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Folder into which the VST3 bundles are installed")

function(zv_add_vst3_bundle target)
  cmake_parse_arguments(ARG "NO_INSTALL" "NAME;INSTALL_DIR" "SOURCES;LIBS;RESOURCES;EXTRA_EXPORTS" ${ARGN})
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

  zv_add_plugin_module(${target} NAME "${ARG_NAME}" OUTPUT_DIR "${binary_dir}" SOURCES ${ARG_SOURCES}
                       LIBS ${ARG_LIBS} EXPORTS ${ZV_VST3_EXPORTS} ${ARG_EXTRA_EXPORTS})

  if(ARG_RESOURCES)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/Contents/Resources"
      COMMAND "${CMAKE_COMMAND}" -E copy_if_different ${ARG_RESOURCES} "${bundle}/Contents/Resources/"
      VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_RESOURCES})
  endif()

  if(NOT ARG_NO_INSTALL)
    if(NOT ARG_INSTALL_DIR)
      set(ARG_INSTALL_DIR "${ZV_VST3_INSTALL_DIR}")
    endif()
    if(NOT ARG_INSTALL_DIR STREQUAL ZV_VST3_INSTALL_DIR)
      # Only a folder laid out as this bundle (its module inside) is taken for the earlier install's.
      set(stale "${ZV_VST3_INSTALL_DIR}/${ARG_NAME}.vst3")
      install(CODE "
        set(stale \"\$ENV{DESTDIR}${stale}\")
        if(EXISTS \"\${stale}/Contents/${arch}-linux/${ARG_NAME}.so\" AND NOT IS_SYMLINK \"\${stale}\")
          message(STATUS \"Removing: \${stale} (now installed into ${ARG_INSTALL_DIR})\")
          file(REMOVE_RECURSE \"\${stale}\")
        endif()")
    endif()
    set(destination "${ARG_INSTALL_DIR}/${ARG_NAME}.vst3/Contents")
    install(TARGETS ${target} LIBRARY DESTINATION "${destination}/${arch}-linux")
    if(ARG_RESOURCES)
      install(FILES ${ARG_RESOURCES} DESTINATION "${destination}/Resources")
    endif()
  endif()

  set_target_properties(${target} PROPERTIES ZV_VST3_BUNDLE_DIR "${bundle}")
endfunction()
