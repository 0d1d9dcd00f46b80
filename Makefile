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
# ARCH=arm64 or ARCH=armhf: for that machine (a Raspberry Pi with 64-bit or 32-bit Raspberry
# Pi OS), cross-built with Debian's cross compiler (cmake/cross/), in folders of its own:
# build-ARCH/, build-test-ARCH/ (the tests run under qemu-user) and build-fuzz-ARCH/. This
# machine's own architecture, or none, builds natively.
ARCH ?=
ifneq ($(filter-out $(shell dpkg --print-architecture 2>/dev/null),$(ARCH)),)
  ifeq ($(filter arm64 armhf,$(ARCH)),)
    $(error ARCH is arm64 or armhf, or this machine's own)
  endif
  ARCH_SUFFIX := -$(ARCH)
  CROSS_FLAGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/cross/$(ARCH).cmake
  DEPS_ARCH := --arch $(ARCH)
  # dpkg-shlibdeps looks for the libraries of the architecture the package is for.
  CPACK_ENVIRONMENT := dpkg-architecture -a$(ARCH) -c
endif
BUILD_DIR := build$(ARCH_SUFFIX)
TEST_DIR := build-test$(ARCH_SUFFIX)
FUZZ_DIR := build-fuzz$(ARCH_SUFFIX)

.PHONY: all build run test test-quick test-build guide-test bench fuzz fuzz-build fuzz-replay deps test-deps fuzz-deps clean package package-deps lint lint-deps

all: build

deps:
	@scripts/install-deps.sh "" $(DEPS_ARCH)

test-deps:
	@scripts/install-deps.sh --test $(DEPS_ARCH)

fuzz-deps:
	@scripts/install-deps.sh --fuzz $(DEPS_ARCH)

package-deps:
	@scripts/install-deps.sh --package $(DEPS_ARCH)

lint-deps:
	@scripts/install-deps.sh --lint

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVOR_TESTS=OFF $(WERROR) $(NETWORK_FLAGS) $(CROSS_FLAGS) $(BUILD_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kelvor

run: build
	@$(BUILD_DIR)/kelvor

# The Debian package of the program for NETWORK, named after the network, in build/ (or
# build-ARCH/, for ARCH's machines); its
# build takes the hardening flags of Debian's own packages. Every time stamp it carries is the
# last commit's (SOURCE_DATE_EPOCH, unless set; LICENSE's time outside git), and a second build
# from a copy of the sources in another folder must give the same bytes (PACKAGE_CHECK=off
# skips that check).
package: BUILD_FLAGS += -DKELVOR_HARDENING=ON
package: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || stat -c %Y LICENSE)
package: package-deps build
	@rm -f $(BUILD_DIR)/packages-made.txt
	@cd $(BUILD_DIR) && $(CPACK_ENVIRONMENT) cpack -G DEB
ifneq ($(PACKAGE_CHECK),off)
	@ARCH=$(ARCH) scripts/check-reproducible-package.sh "$(NETWORK)" $(JOBS) $(BUILD_DIR)
endif

# Every test and the fuzz seed replay, quietly (scripts/run-tests.sh): a line per stage, the
# failing tests' output, the counts and the verdict last; everything in build-test/make-test.log
# (build-test-ARCH/).
test: test-deps
	@MAKE="$(MAKE)" JOBS=$(JOBS) TEST_DIR=$(TEST_DIR) FUZZ_DIR=$(FUZZ_DIR) scripts/run-tests.sh

# The pure tests alone (ctest label pure: in-process, no server, no program run), built and
# run in a minute or so; `make test` runs them with every other kind.
test-quick: test-deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON -DKELVOR_SANITIZE=ON -DKELVOR_WERROR=ON $(CROSS_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS) --target kelvor_unit_tests kelvor_scenario_tests
	@cd $(TEST_DIR) && ctest -L pure -j $(JOBS) --output-on-failure

test-build: test-deps
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON -DKELVOR_SANITIZE=ON -DKELVOR_WERROR=ON $(CROSS_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

# The coordinators' guide followed as it is written, with NETWORK's packages, in a throwaway
# Debian root only (it installs packages, makes accounts, starts servers):
#   /work/shared/tools/fresh-debian make guide-test NETWORK=network/example
# (scripts/guide-test.sh); the plain program's packages are built and installed beside them, as
# a second network's. Not part of `make test`.
guide-test: test-deps package-deps
	@$(MAKE) package PACKAGE_CHECK=off NETWORK=network/default
	@$(MAKE) package PACKAGE_CHECK=off
	@cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKELVOR_TESTS=ON -DKELVOR_SANITIZE=ON -DKELVOR_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-test -j $(JOBS) --target kelvor_guide_tests
	@scripts/guide-test.sh "$(NETWORK)"

# Each tool prints its own figures and adds its rows to the table of goals printed last;
# the run fails when a goal is missed (after the whole table).
BENCH_GOALS = $(CURDIR)/build-bench/goals.md
bench: test-deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKELVOR_TESTS=ON $(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-bench -j $(JOBS) --target kelvor kelvor_idle_cpu kelvor_on_terminal kelvor_bytes kelvor_profile_build kelvor_applications_list kelvor_telnet_first_screen kelvor_online_load kelvor_online_memory
	@rm -f $(BENCH_GOALS)
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_idle_cpu
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_on_terminal
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_bytes
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_profile_build
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_applications_list
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_telnet_first_screen
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_online_load
	@KELVOR_BENCH_GOALS=$(BENCH_GOALS) build-bench/bench/kelvor_online_memory
	@printf '\n| Figure | kelvor | peer / floor | Goal | |\n|---|---|---|---|---|\n'
	@cat $(BENCH_GOALS)
	@! grep -q MISSED $(BENCH_GOALS)

# The libFuzzer targets (fuzz/): a clang build of their own, all run at once for
# FUZZ_SECONDS each; a crash fails the run (the input is kept under build-fuzz/artifacts/).
# `make test` runs each once over its seeds instead (fuzz-replay): the same inputs every time.
FUZZ_SECONDS ?= 300

fuzz-build: fuzz-deps
	@cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DKELVOR_WERROR=ON $(CROSS_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	@fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-replay: fuzz-build
	@fuzz/replay_corpora.sh $(FUZZ_DIR)

# clang-tidy (the checks of .clang-tidy) and cppcheck over every C and C++ file of ours, from
# the compile commands of builds of their own (build-lint/, configured, not built); any
# finding fails the run (scripts/lint.sh). Not part of `make test`.
lint: lint-deps
	@JOBS=$(JOBS) scripts/lint.sh

clean:
	rm -rf build build-test build-bench build-fuzz build-lint $(foreach a,arm64 armhf,build-$(a) build-test-$(a) build-fuzz-$(a))
