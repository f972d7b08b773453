# Thin wrapper around CMake: `make` builds build/korvian, `make run` starts it in demo/,
# `make test` runs the whole test suite. Each installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure run test bench fuzz clean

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

# The libFuzzer targets, built with clang in their own folder, each run for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/deps.sh fuzz
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKORVIAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kiss_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus/kiss
	$(FUZZ_BUILD)/fuzz/kiss_fuzz -max_total_time=$(FUZZ_SECONDS) $(FUZZ_BUILD)/corpus/kiss fuzz/seeds/kiss

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
