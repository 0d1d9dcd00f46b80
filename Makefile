# `make run` and `make test` do all the set-up a fresh machine needs.
# No "Entering directory" lines from the makes cmake --build runs inside this one.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifdef CI
  WERROR := -DKELVOR_WERROR=ON
endif
# The network the program is built for: a profile folder (see network/README.md).
NETWORK ?= network/default
NETWORK_FLAGS = -DKELVOR_NETWORK=$(abspath $(NETWORK))

.PHONY: all build run test test-quick test-build bench fuzz fuzz-build fuzz-replay deps test-deps fuzz-deps clean package package-deps lint lint-deps

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

fuzz-deps:
	@scripts/install-deps.sh --fuzz

package-deps:
	@scripts/install-deps.sh --package

lint-deps:
	@scripts/install-deps.sh --lint

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKELVOR_TESTS=OFF $(WERROR) $(NETWORK_FLAGS) $(BUILD_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target kelvor

run: build
	@build/kelvor

# The Debian package of the program for NETWORK, named after the network, in build/; its
# build takes the hardening flags of Debian's own packages. Every time stamp it carries is the
# last commit's (SOURCE_DATE_EPOCH, unless set; LICENSE's time outside git), and a second build
# from a copy of the sources in another folder must give the same bytes (PACKAGE_CHECK=off
# skips that check).
package: BUILD_FLAGS += -DKELVOR_HARDENING=ON
package: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y LICENSE)
package: package-deps build
	@rm -f build/packages-made.txt
	@cd build && cpack -G DEB
ifneq ($(PACKAGE_CHECK),off)
	@scripts/check-reproducible-package.sh "$(NETWORK)" $(JOBS)
endif

# Every test and the fuzz seed replay, quietly (scripts/run-tests.sh): a line per stage, the
# failing tests' output, the counts and the verdict last; everything in build-test/make-test.log.
test: test-deps
	@MAKE="$(MAKE)" JOBS=$(JOBS) scripts/run-tests.sh

# The pure tests alone (ctest label pure: in-process, no server, no program run), built and
# run in a minute or so; `make test` runs them with every other kind.
test-quick: test-deps
	@cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON -DKELVOR_SANITIZE=ON -DKELVOR_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-test -j $(JOBS) --target kelvor_unit_tests kelvor_scenario_tests
	@cd build-test && ctest -L pure -j $(JOBS) --output-on-failure

test-build: test-deps
	@cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON -DKELVOR_SANITIZE=ON -DKELVOR_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-test -j $(JOBS)

# Each tool prints its own figures and adds its rows to the table of goals printed last;
# the run fails when a goal is missed (after the whole table).
BENCH_GOALS = $(CURDIR)/build-bench/goals.md
bench: test-deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKELVOR_TESTS=ON $(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS) --target kelvor kelvor_idle_cpu kelvor_on_terminal kelvor_bytes kelvor_profile_build kelvor_applications_list kelvor_online_load
	@rm -f $(BENCH_GOALS)
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_idle_cpu
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_on_terminal
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_bytes
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_profile_build
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_applications_list
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_online_load
	@printf '\n| Figure | kelvor | peer / floor | Goal | |\n|---|---|---|---|---|\n'
	@cat $(BENCH_GOALS)
	@! grep -q MISSED $(BENCH_GOALS)

# The libFuzzer targets (fuzz/): a clang build of their own, all run at once for
# FUZZ_SECONDS each; a crash fails the run (the input is kept under build-fuzz/artifacts/).
# `make test` runs each once over its seeds instead (fuzz-replay): the same inputs every time.
FUZZ_SECONDS ?= 300

fuzz-build: fuzz-deps
	@cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKELVOR_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS)

fuzz: fuzz-build
	@fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

fuzz-replay: fuzz-build
	@fuzz/replay_corpora.sh build-fuzz

# clang-tidy (the checks of .clang-tidy) and cppcheck over every C and C++ file of ours, from
# the compile commands of builds of their own (build-lint/, configured, not built); any
# finding fails the run (scripts/lint.sh). Not part of `make test`.
lint: lint-deps
	@JOBS=$(JOBS) scripts/lint.sh

clean:
	rm -rf build build-test build-bench build-fuzz build-lint
