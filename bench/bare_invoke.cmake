# The bare WebKitGTK message round trip that the command bridge's benchmark compares against.
pkg_check_modules(BENCH_INVOKE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(bare_invoke ${CMAKE_CURRENT_LIST_DIR}/bare_invoke.c)
target_link_libraries(bare_invoke PRIVATE PkgConfig::BENCH_INVOKE_WEBKIT)
set_target_properties(bare_invoke PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
