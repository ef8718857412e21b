# The README's commands: `make play` and `make test`. Both install what the
# machine lacks first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Browser test files played at once: each runs its own Chromium and game, and
# a busy machine makes their pictures and waits time out, so at most four.
WEB_JOBS ?= $(shell j=$$(( $(JOBS) - 1 )); [ $$j -lt 1 ] && j=1; [ $$j -gt 4 ] && j=4; echo $$j)
DEBIAN_PACKAGES := g++ cmake make pkg-config libsqlite3-dev libcurl4-openssl-dev \
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev \
  libboost-dev chromium python3 clang-14 libclang-rt-14-dev emscripten node-acorn
# The browser client's sources; its build lands in web/dist, which the game serves.
WEB_SOURCES := $(wildcard web/src/*.ts web/src/*/*.ts web/src/*.css web/src/sprites/*.svg) web/index.html web/vite.config.ts \
  web/tsconfig.json web/package.json scene/locale/en.json
# The fuzz targets' corpora: */tests/fuzz/NAME/ beside NAME.cpp.
FUZZ_CORPORA := $(patsubst %.cpp,%,$(filter-out %/ReplayMain.cpp,$(wildcard */tests/fuzz/*.cpp)))
FUZZ_SECONDS ?= 60
# Open the browser where there is a desktop to open it on.
PLAY_OPEN := $(if $(DISPLAY)$(WAYLAND_DISPLAY),--open)

.PHONY: all deps build build-asan wasm web site play test test-unit test-asan test-web fuzz bench format clean unity-check

all: build

# Node.js may come from elsewhere than Debian; only a machine without npm gets Debian's.
deps:
	@tools/install-deps $(DEBIAN_PACKAGES)
	@command -v npm >/dev/null 2>&1 || tools/install-deps nodejs npm

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target dulcora_tests dulcora dulcora_example \
	  dulcora_replays

# The sanitizer and WebAssembly trees are unity builds (their sources compiled
# eight to a file). This compiles each of their targets as one file: two
# files that repeat a name in their anonymous namespaces fail here before a
# new file brings them into one batch. Not part of `make test`.
unity-check: deps tools/sqlite/node_modules/.package-lock.json
	cmake --preset asan -B build/asan-one -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 >/dev/null
	cmake --build build/asan-one -j $(JOBS) --target dulcora_tests dulcora dulcora_example \
	  dulcora_replays
	cmake --preset wasm -B build/wasm-one -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/wasm-one -j $(JOBS)

# The game compiled to WebAssembly (build/wasm): the driver for Node and the
# game for the browser's worker. SQLite comes as its amalgamation from an npm
# package whose install scripts are not run; Emscripten's optimiser finds
# Debian's acorn through NODE_PATH.
tools/sqlite/node_modules/.package-lock.json: tools/sqlite/package.json tools/sqlite/package-lock.json | deps
	cd tools/sqlite && npm ci --ignore-scripts --no-audit --no-fund

wasm: deps tools/sqlite/node_modules/.package-lock.json
	cmake --preset wasm >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset wasm -j $(JOBS)

web/node_modules/.package-lock.json: web/package.json web/package-lock.json | deps
	cd web && npm ci --no-audit --no-fund

web/dist/index.html: web/node_modules/.package-lock.json $(WEB_SOURCES)
	cd web && npm run build

web: web/dist/index.html

# The standalone game (build/site): the client built to run the game in its
# worker, the game compiled to WebAssembly, the app's manifest and its
# service worker. Any static web server serves it; TIME_SERVER names the
# daily bonus's time server (default: none, and the site's own HTTP Date header tells the time).
SITE := build/site
site: wasm web/node_modules/.package-lock.json
	cd web && npx tsc --noEmit && VITE_DULCORA_TIME_SERVER=$(TIME_SERVER) npx vite build --mode site \
	  --outDir ../$(SITE) --emptyOutDir --logLevel warn
	mkdir -p $(SITE)/wasm
	cp build/wasm/dulcora-game.js build/wasm/dulcora-game.wasm $(SITE)/wasm/
	node web/tools/precache.mjs $(SITE)

play: build web
	build/default/dulcora play $(PLAY_OPEN) $(ARGS)

test: build build-asan wasm web site
	cd build/default && ctest --output-on-failure -j $(JOBS)
	cd build/wasm && ctest --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  DULCORA_BIN=$(CURDIR)/build/asan/dulcora DULCORA_EXAMPLE_BIN=$(CURDIR)/build/asan/dulcora_example \
	  build/asan/dulcora_tests --gtest_brief=1
	@for dir in $(FUZZ_CORPORA); do name=$$(basename $$dir); \
	  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    build/asan/replay_$$name $$dir || exit 1; done
	$(MAKE) --no-print-directory test-web

# The browser tests: headless Chromium against `dulcora play` (and the
# standalone site it serves with --site); screenshots in build/web-artifacts.
test-web: build web site
	cd web && DULCORA_BIN=$(CURDIR)/build/default/dulcora DULCORA_WEB_JOBS=$(WEB_JOBS) \
	  DULCORA_EXAMPLE_BIN=$(CURDIR)/build/default/dulcora_example npm test

# Each fuzz target for FUZZ_SECONDS, from its corpus in the tree; what it finds
# new goes to build/fuzz/corpus/NAME, crashes to build/fuzz/crashes/ (copy one
# into the target's folder as crash-NAME so that `make test` replays it).
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target dulcora_fuzzers
	@mkdir -p build/fuzz/crashes
	@for dir in $(FUZZ_CORPORA); do name=$$(basename $$dir); mkdir -p build/fuzz/corpus/$$name; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS) s"; \
	  build/fuzz/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=build/fuzz/crashes/$$name- build/fuzz/corpus/$$name $$dir 2>build/fuzz/$$name.log \
	    || { tail -40 build/fuzz/$$name.log; exit 1; }; \
	  grep -E '^(#[0-9]+.*DONE|Done)|exec/s' build/fuzz/$$name.log | tail -1; done

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target dulcora_bench
	build/release/dulcora_bench

format:
	find platform host services core production logistics shop upgrades progression monetisation \
	  analytics presentation app bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build web/dist
