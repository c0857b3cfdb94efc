# Sources are compiled in combined units (CMAKE_UNITY_BUILD, set by the presets): the toolkit's headers are then
# parsed and their inline code generated once per unit rather than once per file.
# zv_own_unit(<source>...): these sources are compiled alone, because they set a toolkit macro before their first
# include, are generated data, or hold file-local names that another source of their target also uses.
# Call it in the directory that creates the target; relative paths start from that directory.

include_guard(GLOBAL)

function(zv_own_unit)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
