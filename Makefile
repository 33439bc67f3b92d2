# Set-up and everyday commands. Each target installs what is missing first.
BUILD      ?= build
BUILD_SAN  ?= build-asan
BUILD_FUZZ ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_RUNS  ?= 200000
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
# Tests that need a display run under a virtual X server.
XVFB = xvfb-run -a -s "-screen 0 1920x1080x24"

.PHONY: deps configure build run test format-check sanitize-test fuzz-smoke bench clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The game reads and writes options.json in its working directory: the build folder's client/.
# Without a server on 127.0.0.1:25000, a development server runs there while the game runs.
run: build
	@bash scripts/run-game.sh $(BUILD)

format-check: deps
	@bash scripts/check-format.sh

test: build format-check
	@cd $(BUILD) && $(XVFB) ctest --output-on-failure -j$(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer (no display-bound tests).
sanitize-test: deps
	@cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLOW_SANITIZE=ON -DBRIMLOW_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_SAN) -j$(JOBS)
	@cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS) -LE gui

# A short, bounded run of every fuzz target under ASan and UBSan.
fuzz-smoke: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBRIMLOW_FUZZ=ON -DBRIMLOW_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_FUZZ) -j$(JOBS) --target $(FUZZ_TARGETS)
	@bash scripts/fuzz-smoke.sh $(BUILD_FUZZ)/fuzz $(FUZZ_RUNS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
