# Set-up and everyday commands. Each target installs what is missing first.
BUILD      ?= build
BUILD_SAN  ?= build-asan
BUILD_FUZZ ?= build-fuzz
BUILD_WIN  ?= build-win
DIST       ?= dist
JOBS       ?= $(shell nproc)
FUZZ_RUNS  ?= 200000
FUZZ_TARGETS = $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
# Tests that need a display run under a virtual X server.
XVFB = xvfb-run -a -s "-screen 0 1920x1080x24"

.PHONY: deps configure build run test format-check sanitize-test fuzz-smoke bench clean \
        windows-deps windows-configure windows windows-test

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

# The Windows x86-64 package, cross-compiled with MinGW-w64. Only these targets install the cross
# toolchain, Wine and the cross-built libraries (scripts/install-win-deps.sh, once per version).
windows-deps: deps
	@JOBS=$(JOBS) bash scripts/install-win-deps.sh

windows-configure: windows-deps
	@cmake -S . -B $(BUILD_WIN) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null

# dist/brimlow-win64/ (brimlow.exe, brimlow-devserver.exe, assets/) and dist/brimlow-win64.zip.
windows: windows-configure
	@cmake --build $(BUILD_WIN) -j$(JOBS) --target brimlow brimlow-devserver
	@bash scripts/package-windows.sh $(BUILD_WIN) $(DIST)

# Every display-free test of the Windows build under Wine, then the end-to-end road with the
# packaged brimlow.exe under Wine against the Linux development server.
windows-test: windows build
	@cmake --build $(BUILD_WIN) -j$(JOBS)
	@bash scripts/windows-test.sh $(BUILD_WIN) $(BUILD) $(DIST)/brimlow-win64 $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ) $(BUILD_WIN) $(DIST)
