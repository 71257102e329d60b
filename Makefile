# The front door: `make run` and `make test` set up everything on a fresh machine.
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench install package clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt CMakePresets.json | deps
	@cmake --preset release >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here: run headless instead, e.g. ./$(BUILD)/salvo --headless --frames 120 --screenshot shot.png"; \
	else \
	  ./$(BUILD)/salvo $(ARGS); \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@LP_NUM_THREADS=2 ./$(BUILD)/bench/salvo_bench

# make install PREFIX=~/.local (default /usr/local); DESTDIR works too.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package of the same tree, in build/.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD)
