# The bare GTK + WebKitGTK window that the shell's start-up benchmark compares against.
pkg_check_modules(BENCH_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(bare_webview ${CMAKE_CURRENT_LIST_DIR}/bare_webview.c)
target_link_libraries(bare_webview PRIVATE PkgConfig::BENCH_WEBKIT)
set_target_properties(bare_webview PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
