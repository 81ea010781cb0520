# User-facing targets: `make run` and `make test`.
JOBS ?= $(shell nproc)
TEST_SETTINGS = -DORVEL_TEST_BUILD=ON \
  -DORVEL_APP_HOST=app.orvel.test \
  -DORVEL_PLATFORM_DOMAIN=orvel.test \
  -DORVEL_SIBLING_PRODUCT_HOST=vimo.orvel.test \
  -DORVEL_SIGNIN_VAULT_SERVICE=test.orvel.desktop.signin \
  -DORVEL_APP_IDENTIFIER=test.orvel.desktop.tarnel \
  -DORVEL_INSTALLER_SIGNING_KEY=$(CURDIR)/build-test/test-publisher/publisher.asc

.PHONY: run test setup build build-test

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B build -G Ninja -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF
	cmake --build build -j $(JOBS)

run: build
	@tools/run.sh build/orvel-tarnel

build-test: setup
	cmake -S . -B build-test -G Ninja $(TEST_SETTINGS)
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ORVEL_TESTS_MUST_RUN=1 ctest --output-on-failure -j $(JOBS) --timeout 600
