# Flushpoint: `make run` and `make test` are all a fresh Debian machine needs.
# Each target installs what is missing (scripts/install-deps), configures and builds under build/.

PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all deps configure build run test bench asan-test soak fuzz fuzz-ci web-deps format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Plays in a window; with no display the game itself falls back to a short headless run and says so.
run: build
	@$(BUILD_DIR)/flushpoint $(ARGS)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benches
	@scripts/run-benches $(BUILD_DIR)

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build build/asan -j $(JOBS)
	@ctest --test-dir build/asan --output-on-failure --no-tests=error -j $(JOBS)

# The long robustness runs: 500 levels in release (steady memory) and under AddressSanitizer +
# LeakSanitizer, then the kill test with 50 kills. LEVELS=N and KILLS=N change the lengths.
soak: build
	@cmake --preset asan >/dev/null
	@cmake --build build/asan -j $(JOBS) --target flushpoint
	@scripts/soak $(BUILD_DIR) build/asan

# Fuzzing with libFuzzer: every data loader and the save database opener, FUZZ_SECONDS each (default 600).
FUZZ_SECONDS ?= 600
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# CI's share: the kept regression inputs and 4 s of each of the 13 targets (about a minute in all).
fuzz-ci: deps
	@JOBS=$(JOBS) scripts/fuzz 4

# The browser build's libraries, built with emscripten from Debian's source packages into build/web-deps
# (FP_WEB_DEPS_DIR=DIR for another folder); the web preset finds them there. Then their check under Node.js.
web-deps:
	@scripts/build-web-deps
	@cmake --preset web >/dev/null
	@cmake --build build/wasm -j $(JOBS) --target web_deps_check
	@ctest --test-dir build/wasm --output-on-failure --no-tests=error -R web_deps

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf build
