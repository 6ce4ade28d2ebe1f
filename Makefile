# Flushpoint: `make run` and `make test` are all a fresh Debian machine needs.
# Each target installs what is missing (scripts/install-deps), configures and builds under build/.

PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all deps configure build run test native-test bench asan-test soak fuzz fuzz-ci format clean \
        web-deps web web-serve web-test

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Plays in a window; with no display the bot plays three levels headless and the game says where to look.
run: build
	@$(BUILD_DIR)/flushpoint $(ARGS)

# Every test: the native ones, then the page's own and the browser build's in headless Chromium.
test: native-test web-test

native-test: build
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

# The browser build (WebAssembly, WebGL 2, touch): the game over those libraries, staged with the page
# (web/) into build/web/.
WEB_BUILD_DIR := build/wasm
WEB_SITE_DIR := build/web
WEB_PORT ?= 8080

web: web-deps
	@NODE_PATH=/usr/share/nodejs cmake --preset web >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target flushpoint
	@scripts/check-portable-math --build $(WEB_BUILD_DIR) --target flushpoint.js --nm emnm
	@scripts/stage-web $(WEB_BUILD_DIR) $(WEB_SITE_DIR)

# Serves build/web/ on 127.0.0.1 (WEB_PORT=0 picks a free port) and prints the address.
web-serve: web
	@scripts/web-serve $(WEB_SITE_DIR) $(WEB_PORT)

# The page's own tests, then the game in headless Chromium (tests/web/, puppeteer-core from its lock file);
# one of them plays the same seeds in the desktop build too.
web-test: web build
	@node --test web/test/
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null
	@cd tests/web && FP_WEB_DIR=$(CURDIR)/$(WEB_SITE_DIR) FP_DESKTOP_BIN=$(CURDIR)/$(BUILD_DIR)/flushpoint npm test

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf build
