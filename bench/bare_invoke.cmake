# The bare WebKitGTK message round trip that the command bridge's benchmark compares against.
pkg_check_modules(BENCH_INVOKE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0)
add_executable(bare_invoke ${CMAKE_CURRENT_LIST_DIR}/bare_invoke.c)
target_link_libraries(bare_invoke PRIVATE PkgConfig::BENCH_INVOKE_WEBKIT)
set_target_properties(bare_invoke PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)

# `cmake --build BUILD --target bench_invoke`: bench/invoke.py with this build's shell.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(bench_invoke
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/invoke.py
          --shell $<TARGET_FILE:orvel-tarnel> --bare $<TARGET_FILE:bare_invoke>
          --app-host ${ORVEL_APP_HOST}
  DEPENDS orvel-tarnel bare_invoke
  USES_TERMINAL
  COMMENT "command bridge benchmark: page calls through the shell against a bare WebKitGTK handler")
