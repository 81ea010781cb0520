#!/usr/bin/env bash
# Builds the test build with AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit,
# js and e2e tests against it. Not part of `make test`.
#
#   tools/asan-check.sh [BUILD_DIR]     (default: build-asan)
#
# The e2e shell ends through _Exit, so there only memory errors and undefined behaviour are
# caught, not leaks. WebKit's child processes are not instrumented.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}

# g++ 12 reports -Wmaybe-uninitialized falsely for std::variant under -fsanitize=address.
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
flags+=" -Wno-error=maybe-uninitialized"
cmake -S "$root" -B "$build" -G Ninja -DORVEL_TEST_BUILD=ON -DORVEL_BUILD_BENCH=OFF \
  -DORVEL_APP_HOST=app.orvel.test -DORVEL_PLATFORM_DOMAIN=orvel.test \
  -DORVEL_SIBLING_PRODUCT_HOST=vimo.orvel.test -DORVEL_SIGNIN_VAULT_SERVICE=orvel-test-signin \
  -DORVEL_APP_IDENTIFIER=test.orvel.desktop.tarnel \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null \
  || exit 1
cmake --build "$build" -j "$(nproc)" || exit 1

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/support/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
cd "$build" || exit 1
for unit in unit_platform unit_config unit_shell; do
  echo "== $unit"
  ./"$unit" --gtest_brief=1 || failed+=("$unit")
done
for selection in "-R ^unit_signin" "-R ^js_" "-L e2e"; do
  echo "== ctest $selection"
  # shellcheck disable=SC2086
  ctest $selection --output-on-failure -j 4 --timeout 600 || failed+=("ctest $selection")
done

if ((${#failed[@]})); then
  printf 'sanitizer check failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "sanitizer check passed"
