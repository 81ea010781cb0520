# `cmake --build BUILD --target bench_switch`: the state switch of this build against
# secret-tool lookup of the same vault item (bench/switch.py, 50 runs each).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(bench_switch
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/switch.py
          --shell $<TARGET_FILE:orvel-tarnel> --service ${ORVEL_SIGNIN_VAULT_SERVICE}
  DEPENDS orvel-tarnel
  USES_TERMINAL
  COMMENT "switch benchmark: the state switch against secret-tool lookup")
