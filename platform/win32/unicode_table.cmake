# The Unicode property table of the Windows build, generated from the build machine's ICU by a
# small program built with the build machine's own compiler.
find_program(ORVEL_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(ORVEL_HOST_PKG_CONFIG NAMES pkg-config REQUIRED NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${ORVEL_HOST_PKG_CONFIG} --cflags --libs icu-uc
                OUTPUT_VARIABLE icu_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(icu_flags UNIX_COMMAND "${icu_flags}")

set(table_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(generator_sources ${CMAKE_CURRENT_SOURCE_DIR}/tools/unicode_table_gen.cpp
                      ${CMAKE_CURRENT_SOURCE_DIR}/posix/unicode_properties.cpp)
add_custom_command(
  OUTPUT ${table_dir}/unicode_table.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${table_dir}
  COMMAND ${ORVEL_HOST_CXX} -std=c++23 -O2 -I${CMAKE_CURRENT_SOURCE_DIR}/include
          ${generator_sources} -o ${table_dir}/unicode_table_gen ${icu_flags}
  COMMAND ${table_dir}/unicode_table_gen ${table_dir}/unicode_table.inc
  DEPENDS ${generator_sources} ${CMAKE_CURRENT_SOURCE_DIR}/src/unicode_table.hpp
  COMMENT "Generating the Unicode property table from the build machine's ICU"
  VERBATIM)
add_custom_target(orvel_unicode_table DEPENDS ${table_dir}/unicode_table.inc)
add_dependencies(orvel_platform orvel_unicode_table)
target_include_directories(orvel_platform PRIVATE ${table_dir})
