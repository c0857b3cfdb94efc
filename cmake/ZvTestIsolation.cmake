# Every CTest test runs with a home and XDG folders of its own, so that nothing of the machine's user (presets,
# settings, log, plug-ins in ~/.vst3 and ~/.vst) or of the installed data folders (the factory library in
# /usr/share or /usr/local/share) reaches a test, nor does a test write there, whatever the test runs (a test
# binary, a script, a child process). add_test is wrapped: each test gets the environment below and needs the
# fixture whose setup test (test_homes) makes the folders anew at the start of each run. The check mode lists
# the registered tests and fails for any without that environment (tests/CMakeLists.txt runs it as a test).
#
# Script mode: cmake -DZV_TEST_HOMES_MODE=setup -DZV_TEST_HOMES=<root> -DZV_TEST_NAMES=<file> -P ZvTestIsolation.cmake
#              cmake -DZV_TEST_HOMES_MODE=check -DZV_TEST_HOMES=<root> -DZV_BUILD_DIR=<dir> -DZV_CTEST=<ctest> -P ...
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Variable, folder under the test's own root ("" unsets the variable).
set(ZV_TEST_ENVIRONMENT
  HOME home
  XDG_CONFIG_HOME home/.config
  XDG_DATA_HOME home/.local/share
  XDG_STATE_HOME home/.local/state
  XDG_CACHE_HOME home/.cache
  XDG_DATA_DIRS data-dirs
  XDG_CONFIG_DIRS config-dirs
  XDG_RUNTIME_DIR runtime
  DBUS_SESSION_BUS_ADDRESS ""
  DISPLAY ""
  WAYLAND_DISPLAY "")

function(zv_test_environment name out)
  set(result "")
  set(pairs "${ZV_TEST_ENVIRONMENT}")
  while(pairs)
    list(POP_FRONT pairs variable folder)
    if(folder)
      list(APPEND result "${variable}=set:${ZV_TEST_HOMES}/${name}/${folder}")
    else()
      list(APPEND result "${variable}=unset:")
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(ZV_TEST_HOMES_MODE STREQUAL "setup")
    file(REMOVE_RECURSE "${ZV_TEST_HOMES}")
    file(STRINGS "${ZV_TEST_NAMES}" names)
    foreach(name IN LISTS names)
      set(pairs "${ZV_TEST_ENVIRONMENT}")
      while(pairs)
        list(POP_FRONT pairs variable folder)
        if(folder)
          file(MAKE_DIRECTORY "${ZV_TEST_HOMES}/${name}/${folder}")
        endif()
      endwhile()
      file(CHMOD "${ZV_TEST_HOMES}/${name}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
      # Empty Factory libraries of the test's own: the first listed data folder holding one, so the machine's
      # (the fallback under /usr/share) is never read (tests/support/OwnFactoryFolders.h does the same).
      foreach(product IN ITEMS "Grolt" "Zv Smudgel")
        file(MAKE_DIRECTORY "${ZV_TEST_HOMES}/${name}/data-dirs/Corvane/ZvPresets/${product}")
      endforeach()
    endforeach()
  elseif(ZV_TEST_HOMES_MODE STREQUAL "check")
    execute_process(COMMAND "${ZV_CTEST}" --test-dir "${ZV_BUILD_DIR}" --show-only=json-v1
                    OUTPUT_VARIABLE json RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "ctest --show-only=json-v1 failed (${status})")
    endif()
    string(JSON count LENGTH "${json}" tests)
    set(faults "")
    set(checked 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name GET "${json}" tests ${i} name)
      set(environment "")
      set(fixtures "")
      string(JSON properties ERROR_VARIABLE none GET "${json}" tests ${i} properties)
      if(NOT none)
        string(JSON entries LENGTH "${properties}")
      else()
        set(entries 0)
      endif()
      foreach(j RANGE ${entries})
        if(j EQUAL entries)
          break()
        endif()
        string(JSON property GET "${properties}" ${j} name)
        string(JSON type TYPE "${properties}" ${j} value)
        set(values "")
        if(type STREQUAL "ARRAY")
          string(JSON n LENGTH "${properties}" ${j} value)
          foreach(k RANGE ${n})
            if(k EQUAL n)
              break()
            endif()
            string(JSON value GET "${properties}" ${j} value ${k})
            list(APPEND values "${value}")
          endforeach()
        else()
          string(JSON values GET "${properties}" ${j} value)
        endif()
        if(property STREQUAL "ENVIRONMENT_MODIFICATION")
          set(environment "${values}")
        elseif(property STREQUAL "FIXTURES_REQUIRED" OR property STREQUAL "FIXTURES_SETUP")
          list(APPEND fixtures ${values})
        endif()
      endforeach()
      zv_test_environment("${name}" expected)
      foreach(entry IN LISTS expected)
        if(NOT entry IN_LIST environment)
          list(APPEND faults "${name}: no ${entry}")
        endif()
      endforeach()
      # Nothing after them undoes them.
      foreach(entry IN LISTS environment)
        string(REGEX REPLACE "=.*" "" variable "${entry}")
        if(variable IN_LIST ZV_TEST_ENVIRONMENT AND NOT entry IN_LIST expected)
          list(APPEND faults "${name}: ${entry}")
        endif()
      endforeach()
      if(NOT "zv_test_homes" IN_LIST fixtures)
        list(APPEND faults "${name}: not in the fixture zv_test_homes")
      endif()
      math(EXPR checked "${checked} + 1")
    endforeach()
    if(faults)
      list(JOIN faults "\n  " text)
      message(FATAL_ERROR "Tests without their own home and XDG folders (cmake/ZvTestIsolation.cmake):\n  ${text}")
    endif()
    message(STATUS "${checked} tests, each with a home and XDG folders of its own")
  else()
    message(FATAL_ERROR "ZV_TEST_HOMES_MODE: setup or check")
  endif()
  return()
endif()

set(ZV_TEST_HOMES "${CMAKE_BINARY_DIR}/test-homes")
set(ZV_TEST_ISOLATION_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# The built-in command with its arguments passed on exactly (empty ones and semicolons kept), then the test's
# own environment and the fixture.
function(add_test)
  set(arguments "")
  if(ARGC GREATER 0)
    math(EXPR last "${ARGC} - 1")
    foreach(i RANGE ${last})
      string(APPEND arguments " [==[${ARGV${i}}]==]")
    endforeach()
  endif()
  cmake_language(EVAL CODE "_add_test(${arguments})")
  if(ARGV0 STREQUAL "NAME")
    set(name "${ARGV1}")
  else()
    set(name "${ARGV0}")
  endif()
  zv_test_environment("${name}" environment)
  set_property(TEST "${name}" APPEND PROPERTY ENVIRONMENT_MODIFICATION ${environment})
  set_property(TEST "${name}" APPEND PROPERTY FIXTURES_REQUIRED zv_test_homes)
  set_property(GLOBAL APPEND PROPERTY ZV_ISOLATED_TESTS "${name}")
endfunction()

# At the end of the top directory, when every test is known: their folders' list and the setup test.
function(zv_add_test_homes)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  get_property(names GLOBAL PROPERTY ZV_ISOLATED_TESTS)
  list(JOIN names "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/test-homes.txt" "${text}\n")
  _add_test(NAME test_homes COMMAND "${CMAKE_COMMAND}" -DZV_TEST_HOMES_MODE=setup "-DZV_TEST_HOMES=${ZV_TEST_HOMES}"
            "-DZV_TEST_NAMES=${CMAKE_BINARY_DIR}/test-homes.txt" -P "${ZV_TEST_ISOLATION_SCRIPT}")
  zv_test_environment(test_homes environment)
  set_tests_properties(test_homes PROPERTIES FIXTURES_SETUP zv_test_homes LABELS "test_homes"
                       ENVIRONMENT_MODIFICATION "${environment}")
endfunction()
cmake_language(DEFER CALL zv_add_test_homes)
