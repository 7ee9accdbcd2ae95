# The two commands a new user runs: `make demo` and `make test`.
JOBS ?= $(shell nproc)
ARBOOK_DEBUG = build/debug/apps/arbook/arbook
ARBOOK_RELEASE = build/release/apps/arbook/arbook

.PHONY: deps test demo build-debug build-release bench clean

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

bench: build-release
	bash scripts/bench.sh

clean:
	rm -rf build out
