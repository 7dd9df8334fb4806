# The two commands of the project: `make run` and `make test`.
BUILD ?= build
SAN_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
# ON makes every warning an error, as CI builds.
WERROR ?= OFF
PREFIX ?= $(HOME)/.local

.PHONY: setup build run install test test-sanitize test-tsan bench clean

setup:
	@./scripts/setup.sh

# Quiet unless something fails: the build's output goes to its log.
build: setup
	@./scripts/quietly.sh $(BUILD)/build.log "Building into $(BUILD)/" \
	  sh -c 'cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTO_WERROR=$(WERROR) && cmake --build $(BUILD) -j $(JOBS)'

# The window where there is a display to show it, else the server alone.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(BUILD)/program/velto ]; then \
	  echo "make run: a display is available, starting the desktop program velto"; \
	  exec $(BUILD)/program/velto; \
	elif [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: velto is not built (VELTO_WITH_QT=OFF), starting velto-server"; \
	  exec $(BUILD)/program/velto-server; \
	else \
	  echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), starting velto-server"; \
	  exec $(BUILD)/program/velto-server; \
	fi

# velto and velto-server into PREFIX/bin, their data into PREFIX/share/velto,
# the menu entry and its icon; each user's albums live in ~/.local/share/velto.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	@-command -v update-desktop-database >/dev/null && update-desktop-database -q $(PREFIX)/share/applications || true
	@-command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t $(PREFIX)/share/icons/hicolor || true

test: build
	@./scripts/run_tests.sh $(BUILD) -j $(JOBS)

# The core tests once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# the desktop program is left out, as the core tests do not need it.
test-sanitize: setup
	@./scripts/quietly.sh $(SAN_BUILD)/build.log "Building the sanitizer build into $(SAN_BUILD)/" \
	  sh -c 'cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELTO_SANITIZE=ON -DVELTO_WITH_QT=OFF -DVELTO_WERROR=$(WERROR) && cmake --build $(SAN_BUILD) -j $(JOBS)'
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  VELTO_IDLE_CONNECTIONS=2000 VELTO_WARMING_PHOTOS=100 ./scripts/run_tests.sh $(SAN_BUILD) -j $(JOBS) -L core

# The engine's tests (tests/server, and the hostile peers over loopback) under
# ThreadSanitizer, in a build of their own. Not part of CI: run it after a
# change to the engine's threads or locks. The listing test is left out: it
# runs libvips, whose threads ThreadSanitizer cannot follow.
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELTO_TSAN=ON -DVELTO_WITH_QT=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 VELTO_IDLE_CONNECTIONS=1000 \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -R '^(server_|http_hostile_peers)' -E listing_beside

bench: build
	./bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD)
