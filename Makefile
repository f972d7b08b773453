# Thin wrapper around CMake: `make` builds build/korvian, `make run` starts it in demo/,
# `make test` runs the whole test suite. Each installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure run test bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/deps.sh

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: all
	cd demo && ../$(BUILD)/korvian

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: all
	$(BUILD)/korvian_bench
	$(BUILD)/korvian_vs_picocom

clean:
	rm -rf $(BUILD)
