# Blastgrid: the two commands of the README, and a few more for developers.
#   make play   install what is missing, build, run the game in a window
#   make test   install what is missing, build, run the whole test suite
#   make bench  build and run the benchmarks
#   make test-sanitize   the same suite under AddressSanitizer + UBSan
#   make fuzz   the fuzz targets for minutes each (FUZZ_SECONDS); make test-fuzz: the suite's 20 s
#   make web    the browser build into build-web/ (page, wasm, content); make serve shows it
#   make soak   the bot over every level and bonus stage for HOURS simulated hours (default 10)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
SAN_BUILD ?= build-sanitize
WEB_BUILD ?= build-web
FUZZ_BUILD ?= build-fuzz
# Each fuzz target's run in `make fuzz`, in seconds (the suite's short runs take 20).
FUZZ_SECONDS ?= 300
# Processes each fuzz target runs in at once during `make fuzz`: the six targets share the cores
# (1: one, without libFuzzer's forks).
FUZZ_FORKS ?= $(shell n=$$(nproc 2>/dev/null || echo 1); echo $$(( n / 6 > 1 ? n / 6 : 1 )))
CMAKE_FLAGS ?=
# Our own builds treat warnings as errors (a plain cmake build, a packager's, does not).
WERROR ?= ON

DEB_PACKAGES := build-essential cmake ninja-build pkg-config libsdl2-dev nlohmann-json3-dev \
	zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3

# The browser build and its tests: Debian's emscripten and Chromium (Node.js and npm come with
# the machine); playwright-core from npm drives Chromium, with no browser download of its own.
WEB_DEB_PACKAGES := emscripten chromium
# Debian's emscripten finds its JavaScript optimizer's parser (acorn) in Debian's node modules.
EMENV := NODE_PATH=/usr/share/nodejs
WEB_TEST_DEPS := tests/web/node_modules/playwright-core/package.json

# The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_DEB_PACKAGES := clang libclang-rt-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-web deps-fuzz configure build play test test-sanitize test-fuzz fuzz \
	fuzz-build bench soak web serve clean format

all: build

# Installs only what is missing, so a second run costs nothing.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(DEB_PACKAGES))

deps-web: deps
	$(call install-missing,$(WEB_DEB_PACKAGES))

deps-fuzz: deps
	$(call install-missing,$(FUZZ_DEB_PACKAGES))

# Configured again when this file changes, so that its flags reach an existing build folder.
$(BUILD)/build.ninja: Makefile
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBLASTGRID_WERROR=$(WERROR) -DBLASTGRID_WEB_DIR=$(CURDIR)/$(WEB_BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/blastgrid

test: build web $(WEB_TEST_DEPS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/build.ninja: Makefile
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBLASTGRID_SANITIZE=ON \
	  -DBLASTGRID_BENCH=OFF -DBLASTGRID_WERROR=$(WERROR)

test-sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The fuzz targets build apart, with clang, everything instrumented for libFuzzer, ASan and UBSan.
$(FUZZ_BUILD)/build.ninja: Makefile
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLASTGRID_FUZZ=ON -DBLASTGRID_TESTS=OFF \
	  -DBLASTGRID_BENCH=OFF -DBLASTGRID_WERROR=$(WERROR)

fuzz-build: deps-fuzz $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)

# The suite's short runs: each target for 20 s on the kept corpus.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: fuzz-build
	bash tests/fuzz/fuzz_all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS) $(FUZZ_FORKS)

# The window's figures need a display: a virtual one at 1920x1080 when xvfb-run is there, kept up
# between the games the benchmarks start (-noreset), as a desktop's display server is.
XVFB := $(shell command -v xvfb-run >/dev/null && echo 'xvfb-run -a -s "-screen 0 1920x1080x24 -noreset"')

bench: build
	$(XVFB) ./$(BUILD)/bench/blastgrid_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# The soak: HOURS of game time in all, shared evenly among the 48 levels and the six areas' bonus
# stages, a worker process on each of JOBS cores, every frame checked. The report (wins, deaths and
# game overs per level, and every invariant with its checks and breaches) is printed and kept in
# build/soak-report.txt; it exits 1 when anything broke.
HOURS ?= 10
soak: build
	./$(BUILD)/blastgrid_soak --hours $(HOURS) --jobs $(JOBS) --report $(BUILD)/soak-report.txt

$(WEB_BUILD)/build.ninja: Makefile
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DBLASTGRID_WERROR=$(WERROR)

web: deps-web $(WEB_BUILD)/build.ninja
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

serve: web
	node tests/web/serve.js $(WEB_BUILD) 8080

$(WEB_TEST_DEPS): tests/web/package.json tests/web/package-lock.json
	cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
	touch $@

format:
	find app platform game tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD) $(FUZZ_BUILD)
