# The two set-up commands: `make demo` and `make test`. Each installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build run run-urlwick demo screenshots test package bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR)

# Quillbox on your own account, with your own settings and keychain.
run: configure
	cmake --build $(BUILD_DIR) --target quillbox
	./scripts/with-display $(BUILD_DIR)/quillbox/quillbox

run-urlwick: configure
	cmake --build $(BUILD_DIR) --target urlwick
	./scripts/with-display $(BUILD_DIR)/urlwick/urlwick

# Quillbox on a demo mailbox served by a private Dovecot, with a throwaway profile and keychain;
# all of it goes when Quillbox is closed.
demo: configure
	cmake --build $(BUILD_DIR) --target quillbox quillbox-demo
	./scripts/with-display ./scripts/run-with-secret-service.sh \
		$(BUILD_DIR)/quillbox/demo/quillbox-demo $(BUILD_DIR)/quillbox/quillbox

# The pictures at the top of README.md, taken on a virtual display.
screenshots: configure
	cmake --build $(BUILD_DIR) --target quillbox quillbox-demo urlwick
	./scripts/screenshots $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2

# A Debian package of both programs, written to the build folder.
package: build
	cmake --build $(BUILD_DIR) --target package

bench: build
	./bench/run

clean:
	rm -rf $(BUILD_DIR)

# --- Sanitizers and fuzzing ---------------------------------------------------------------------
# `make test-sanitize`: every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own; any finding fails the test that made it.
# `make fuzz`: each libFuzzer target (built with clang) for FUZZ_SECONDS; `make fuzz-regression`:
# each target once over its committed corpus.
SANITIZE_BUILD_DIR ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_ENV := \
	ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: test-sanitize fuzz-build fuzz fuzz-regression

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD_DIR)
	cd $(SANITIZE_BUILD_DIR) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure --timeout 900 -j2

fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD_DIR)

fuzz: fuzz-build
	./fuzz/run --build $(FUZZ_BUILD_DIR) --seconds $(FUZZ_SECONDS)

fuzz-regression: fuzz-build
	./fuzz/run --build $(FUZZ_BUILD_DIR) --regression
