# orvel_embed_text(TARGET NAME FILE NAMESPACE SYMBOL): compiles FILE into TARGET as
#   `extern const std::string_view NAMESPACE::SYMBOL` declared in generated header NAME.hpp.
# The bytes are written as a char array, so any content (quotes, NUL, non-ASCII) survives.
function(orvel_embed_text target name file ns symbol)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(hpp ${out_dir}/${name}.hpp)
  set(cpp ${out_dir}/${name}.cpp)
  add_custom_command(
    OUTPUT ${hpp} ${cpp}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DHPP=${hpp} -DCPP=${cpp} -DNS=${ns} -DSYM=${symbol}
            -DHEADER=${name}.hpp -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${name}")
  target_sources(${target} PRIVATE ${cpp} ${hpp})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
