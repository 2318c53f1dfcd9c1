# Entry points: make scan, make test, make snapshots, make bench, make fuzz, make install,
# make uninstall.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
SYSTEM  := $(BUILD)/system
# The system folder installs where the TWAIN source managers for Linux look.
PREFIX  ?= /usr/local
DESTDIR ?=
TWAIN_DIR := $(DESTDIR)$(PREFIX)/lib/twain/ventora

.PHONY: all deps configure build test scan snapshots bench fuzz install install-files uninstall test-asan test-tsan clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Acquire an A4 colour page at 300 dpi from the default (simulated) scanner
# into scan.tiff, through the data source's memory transfer.
scan: build
	$(SYSTEM)/ventora-acquire --transfer memory --mode color --resolution 300 --size a4 --out scan.tiff

snapshots: build
	$(SYSTEM)/ui-snapshot $(BUILD)/snapshots

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVENTORA_BUILD_BENCH=ON -DVENTORA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@if ls $(BUILD)-bench/bench/bench_* >/dev/null 2>&1; then for b in $(BUILD)-bench/bench/bench_*; do $$b; done; \
	 else echo "bench: no benchmark yet"; fi

fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DVENTORA_BUILD_FUZZ=ON -DVENTORA_BUILD_TESTS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	@for f in $(BUILD)-fuzz/tests/fuzz/fuzz_*; do echo "== $$f"; $$f -max_total_time=$${FUZZ_SECONDS:-20} \
	  $$(dirname $$f)/corpus_$$(basename $$f) || exit 1; done

# CI: the tests once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the threaded ones under ThreadSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENTORA_SANITIZE=address,undefined
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS) --timeout 600

test-tsan: deps
	cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENTORA_SANITIZE=thread
	cmake --build $(BUILD)-tsan -j $(JOBS)
	cd $(BUILD)-tsan && ctest --output-on-failure -j $(JOBS) --timeout 600 -L threaded

# Read-only for its users; each user's own files go to their user folder.
install: build
	$(MAKE) --no-print-directory install-files

# The copy alone, from a system folder built before.
install-files:
	tools/install-system.sh install $(SYSTEM) $(TWAIN_DIR)

uninstall:
	tools/install-system.sh uninstall $(TWAIN_DIR)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-tsan $(BUILD)-bench $(BUILD)-fuzz
