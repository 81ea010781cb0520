# `cmake --build BUILD --target bench_startup`: the start-up benchmark of bench/startup.py with
# this build's shell and bare window (5 measured runs each).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(bench_startup
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/startup.py
          --shell $<TARGET_FILE:orvel-tarnel> --bare $<TARGET_FILE:bare_webview>
          --app-host ${ORVEL_APP_HOST}
  DEPENDS orvel-tarnel bare_webview
  USES_TERMINAL
  COMMENT "start-up benchmark: shell against a bare WebKitGTK window")
