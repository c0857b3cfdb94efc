# The toolkit, from the system's module tree, compiled once per build tree. Every JUCE configuration flag
# lives here.
#   zv_juce_core:     juce_core, juce_events, juce_data_structures, juce_audio_basics (no GUI)
#   zv_juce:          graphics, GUI, audio devices and formats; links zv_juce_core
#   zv_juce_web_extra: juce_gui_extra once more with the web browser on (objects), for the embedded web view's
#                     test-only target; a target that includes the web browser sets ZV_WEB_BROWSER ON.
#   zv_juce_vst3host: juce_audio_processors and juce_audio_utils with VST3 hosting, for the test host and the
#                     offline render tool only. The plug-ins never link it: it compiles the toolkit's copy of
#                     the VST3 SDK sources.
set(ZV_JUCE_MODULES_DIR "/usr/share/juce/modules" CACHE PATH "The JUCE module tree")
if(NOT EXISTS "${ZV_JUCE_MODULES_DIR}/juce_core/juce_core.h")
  message(FATAL_ERROR "JUCE modules not found in ${ZV_JUCE_MODULES_DIR}: run tools/setup.sh")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZV_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(ZV_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(ZV_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZV_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(ZV_ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(ZV_WEBP REQUIRED IMPORTED_TARGET libwebp)
find_package(X11 REQUIRED)

set(ZV_JUCE_CORE_MODULES juce_core juce_events juce_data_structures juce_audio_basics)
set(ZV_JUCE_GUI_MODULES juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_formats)
set(ZV_JUCE_HOST_MODULES juce_audio_processors juce_audio_utils)

add_library(zv_juce_config INTERFACE)
target_include_directories(zv_juce_config SYSTEM INTERFACE "${ZV_JUCE_MODULES_DIR}")
target_compile_definitions(zv_juce_config INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=$<BOOL:$<TARGET_PROPERTY:ZV_WEB_BROWSER>>
  JUCE_MODAL_LOOPS_PERMITTED=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_USE_XRANDR=0
  JUCE_USE_XINERAMA=0
  JUCE_USE_XSHM=1
  JUCE_USE_XRENDER=0
  JUCE_USE_XCURSOR=1
  JUCE_JACK=0
  JUCE_ALSA=1
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_AU=0
  JUCE_USE_CAMERA=0
  JUCE_CATCH_UNHANDLED_EXCEPTIONS=0
  $<$<CONFIG:Debug>:DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
foreach(m IN LISTS ZV_JUCE_CORE_MODULES ZV_JUCE_GUI_MODULES ZV_JUCE_HOST_MODULES)
  target_compile_definitions(zv_juce_config INTERFACE JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()

function(zv_juce_library name)
  set(sources)
  foreach(m IN LISTS ARGN)
    list(APPEND sources "${ZV_JUCE_MODULES_DIR}/${m}/${m}.cpp")
  endforeach()
  add_library(${name} STATIC ${sources})
  # Each module is already one translation unit; they do not combine.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PUBLIC zv_juce_config)
  # The toolkit's own code is not ours to warn about.
  target_compile_options(${name} PRIVATE -w)
endfunction()

zv_juce_library(zv_juce_core ${ZV_JUCE_CORE_MODULES})
target_link_libraries(zv_juce_core PUBLIC Threads::Threads ${CMAKE_DL_LIBS} rt PkgConfig::ZV_ZLIB)

zv_juce_library(zv_juce ${ZV_JUCE_GUI_MODULES})
target_include_directories(zv_juce PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(zv_juce PUBLIC zv_juce_core
  PkgConfig::ZV_FREETYPE PkgConfig::ZV_FONTCONFIG PkgConfig::ZV_ALSA
  PkgConfig::ZV_PNG PkgConfig::ZV_JPEG PkgConfig::ZV_ZLIB)

zv_juce_library(zv_juce_vst3host ${ZV_JUCE_HOST_MODULES})
target_compile_definitions(zv_juce_vst3host PUBLIC JUCE_PLUGINHOST_VST3=1)
target_link_libraries(zv_juce_vst3host PUBLIC zv_juce)
target_include_directories(zv_juce_vst3host SYSTEM PUBLIC
  "${ZV_JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

# The web browser runs webkit2gtk (gtk 3) in a child process that the toolkit loads at run time; its headers
# are needed to compile it. Only targets that set ZV_WEB_BROWSER see JUCE_WEB_BROWSER=1; the objects below
# define everything zv_juce's juce_gui_extra does, so a binary that links them never pulls that copy.
pkg_check_modules(ZV_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-3.0)
add_library(zv_juce_web_extra OBJECT "${ZV_JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp")
set_target_properties(zv_juce_web_extra PROPERTIES ZV_WEB_BROWSER ON)
target_link_libraries(zv_juce_web_extra PUBLIC zv_juce_config)
target_include_directories(zv_juce_web_extra SYSTEM PRIVATE ${ZV_WEBKIT_INCLUDE_DIRS} ${X11_INCLUDE_DIR})
target_compile_options(zv_juce_web_extra PRIVATE -w)
