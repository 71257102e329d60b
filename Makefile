# The front door: `make run` and `make test` set up everything on a fresh machine.
BUILD := build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench install package clean web web-deps test-web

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

# A Debian package of the same tree, in build/. The maintainer is MAINTAINER="Name <address>", else
# $$DEBFULLNAME <$$DEBEMAIL>, else git's user.name and user.email; with none of them it stops.
package: build
	@maintainer="$(MAINTAINER)"; \
	if [ -z "$$maintainer" ] && [ -n "$$DEBFULLNAME" ] && [ -n "$$DEBEMAIL" ]; then maintainer="$$DEBFULLNAME <$$DEBEMAIL>"; fi; \
	if [ -z "$$maintainer" ] && git config user.email >/dev/null; then maintainer="$$(git config user.name) <$$(git config user.email)>"; fi; \
	case "$$maintainer" in *' <'*@*'>') ;; *) echo "make package: set MAINTAINER=\"Name <address>\" (or DEBFULLNAME and DEBEMAIL)"; exit 2;; esac; \
	cmake -DSALVO_MAINTAINER="$$maintainer" $(BUILD) >/dev/null && cmake --build $(BUILD) -j $(JOBS) && cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD) build-web

# The browser build: build-web/site is a folder any static web server can serve. Its libraries are
# built once per machine from Debian's sources (scripts/web-deps); its assets come from the desktop build.
WEB_JOBS ?= 6
web-deps: deps
	@bash scripts/install-deps --web

web: build web-deps
	@prefix=$$(JOBS=$(WEB_JOBS) bash scripts/web-deps) && \
	  NODE_PATH=/usr/share/nodejs cmake --preset web -DSALVO_WEB_PREFIX="$$prefix" >/dev/null && \
	  NODE_PATH=/usr/share/nodejs cmake --build build-web -j $(WEB_JOBS)

# Plays the browser build in headless Chromium; screenshots land in build-web/test-shots.
test-web: web
	@NODE_PATH=$$(bash scripts/install-deps --node-path) node tests/web/browser_test.js build-web/site build-web/test-shots
