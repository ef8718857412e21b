# The README's commands: `make play` and `make test`. Both install what the
# machine lacks first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEBIAN_PACKAGES := g++ cmake make pkg-config libsqlite3-dev libcurl4-openssl-dev \
  nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev

.PHONY: all deps build build-asan play test test-unit test-asan bench format clean

all: build

deps:
	@tools/install-deps $(DEBIAN_PACKAGES)

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target dulcora_tests dulcora

play: build
	build/default/dulcora play $(ARGS)

test: build build-asan
	cd build/default && ctest --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  DULCORA_BIN=$(CURDIR)/build/asan/dulcora build/asan/dulcora_tests --gtest_brief=1

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target dulcora_bench
	build/release/dulcora_bench

format:
	find platform host core production logistics shop upgrades progression monetisation \
	  analytics presentation app bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
