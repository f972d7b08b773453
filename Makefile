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

clean:
	rm -rf $(BUILD)

.PHONY: sanitize fuzz

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of its own. Any report of either sanitizer fails its test.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

sanitize: deps
	@[ -f $(SANITIZE_BUILD)/CMakeCache.txt ] || cmake -S . -B $(SANITIZE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 300

# libFuzzer targets (clang), one per fuzz/NAME_fuzz.cpp, in a build folder of their own;
# each runs FUZZ_SECONDS from a scratch copy of its seeds in fuzz/corpus/NAME/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: deps
	@scripts/fuzz-deps.sh
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
