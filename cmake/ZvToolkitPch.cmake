# zv_toolkit_pch(<target> [TESTS]): the target's sources start from one precompiled header holding the toolkit's
# GUI modules (and GoogleTest for test binaries), so the toolkit is parsed once per target, not once per source.
# A source that must define a toolkit macro before its first toolkit include opts out with the source property
# SKIP_PRECOMPILE_HEADERS.

include_guard(GLOBAL)

function(zv_toolkit_pch target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  set(headers <juce_gui_basics/juce_gui_basics.h>)
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
