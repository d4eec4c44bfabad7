# The two set-up commands: `make run` and `make test`. Each installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build run run-urlwick test bench clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	./scripts/with-display $(BUILD_DIR)/quillbox/quillbox

run-urlwick: build
	./scripts/with-display $(BUILD_DIR)/urlwick/urlwick

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j2

bench: build
	./bench/run

clean:
	rm -rf $(BUILD_DIR)
