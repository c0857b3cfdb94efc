# Warnings for the project's own targets (never for the toolkit).
add_library(zv_warnings INTERFACE)
target_compile_options(zv_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
