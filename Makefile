# The two commands a new user runs: `make demo` and `make test`.
JOBS ?= $(shell nproc)
ARBOOK_DEBUG = build/debug/apps/arbook/arbook
ARBOOK_RELEASE = build/release/apps/arbook/arbook

# Seconds each fuzz target runs: `make fuzz` (override with FUZZ_SECONDS=600), and in CI.
FUZZ_SECONDS ?= 60
FUZZ_CI_SECONDS ?= 60
FUZZ_CI_RUNS ?= 50000

.PHONY: deps test demo build-debug build-release build-fuzz bench fuzz fuzz-ci clean

deps:
	bash scripts/deps.sh

build-debug: deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

test: build-debug
	ctest --preset debug -j $(JOBS)

demo: build-release
	bash scripts/demo.sh $(ARBOOK_RELEASE)

build-fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Every libFuzzer target of fuzz/ for FUZZ_SECONDS, from its seed corpus; findings in out/fuzz.
fuzz: build-fuzz
	bash scripts/fuzz.sh $(FUZZ_SECONDS)

# The short run CI makes on every change: FUZZ_CI_RUNS inputs of each target from a fixed seed
# (at most FUZZ_CI_SECONDS each).
fuzz-ci: build-fuzz
	FUZZ_SEED=1 FUZZ_RUNS=$(FUZZ_CI_RUNS) bash scripts/fuzz.sh $(FUZZ_CI_SECONDS)

bench: build-release
	bash scripts/bench.sh

clean:
	rm -rf build out
