# The Windows build's tests, driven from the Linux test build: a cross build in its own folder
# (made when the tests run, so the Linux build stays as it is), then its tests under Wine in the
# test sandbox. A machine without mingw-w64 or Wine fails these tests; nothing skips them.
set(win32_build ${CMAKE_BINARY_DIR}/win32)
set(win32_settings
    -DORVEL_TEST_BUILD=${ORVEL_TEST_BUILD}
    -DORVEL_APP_HOST=${ORVEL_APP_HOST}
    -DORVEL_PLATFORM_DOMAIN=${ORVEL_PLATFORM_DOMAIN}
    -DORVEL_SIBLING_PRODUCT_HOST=${ORVEL_SIBLING_PRODUCT_HOST}
    -DORVEL_SIGNIN_VAULT_SERVICE=${ORVEL_SIGNIN_VAULT_SERVICE}
    -DORVEL_APP_IDENTIFIER=${ORVEL_APP_IDENTIFIER}
    -DORVEL_SHARED_DIR=${ORVEL_SHARED_DIR})
add_test(NAME win32.build
         COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/cross-build ${CMAKE_SOURCE_DIR} ${win32_build}
                 ${win32_settings})
set_tests_properties(win32.build PROPERTIES FIXTURES_SETUP win32_build TIMEOUT 900 LABELS win32)
add_test(NAME win32.wine
         COMMAND ${CMAKE_SOURCE_DIR}/tests/support/sandbox-run --
                 ${CMAKE_SOURCE_DIR}/tests/win32/wine-tests ${win32_build})
set_tests_properties(win32.wine PROPERTIES FIXTURES_REQUIRED win32_build TIMEOUT 900
                     LABELS win32)
