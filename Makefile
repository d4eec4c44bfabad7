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
