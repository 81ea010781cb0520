# `cmake --build BUILD --target bench_update`: bench/update.py with this build's shell, against
# bench/bare_invoke's bare message handler.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(bench_update
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/update.py
          --shell $<TARGET_FILE:orvel-tarnel> --bare $<TARGET_FILE:bare_invoke>
          --app-host ${ORVEL_APP_HOST}
  DEPENDS orvel-tarnel bare_invoke
  USES_TERMINAL
  COMMENT "self-updater benchmark: installer chunks through the shell against a bare handler")
