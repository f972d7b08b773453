# Thin wrapper around CMake. Each target installs the Debian packages it needs first.
#   make            the programs, the tests and the benchmarks
#   make run        the two programs only, then KORVIAN in demo/
#   make test       everything, then the whole test suite
#   make interop    everything, then the tests against Direwolf (real time, about 8 minutes)
#   make install    the programs, their manual pages and the demo folder under PREFIX
#                   (default /usr/local; DESTDIR is put in front, as packagers use it)
#   make uninstall  removes what make install put there
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all programs run test interop bench install uninstall sanitize fuzz clean

# A build folder made for the programs alone is widened for the tests when they are asked
# for; one made with the tests stays as it is.
all:
	@scripts/deps.sh tests
	@grep -q '^KORVIAN_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  $(CONFIGURE) -DKORVIAN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

programs:
	@scripts/deps.sh programs
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE) -DKORVIAN_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target korvian korvian-tnc

run: programs
	cd demo && ../$(BUILD)/korvian

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# KORVIAN against two Direwolf instances on a simulated channel, in real time; one test at
# a time, as each takes the channel (and Direwolf's ports) for itself.
interop: all
	@scripts/deps.sh interop
	$(BUILD)/interop_tests

bench: all
	$(BUILD)/korvian_bench
	$(BUILD)/korvian_vs_picocom

install: programs
	@scripts/deps.sh install
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# What the last install from this build folder wrote, as CMake listed it (without DESTDIR).
uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "Nothing installed from $(BUILD)."; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -fv --
	@rmdir "$(DESTDIR)$(PREFIX)/share/korvian/demo" "$(DESTDIR)$(PREFIX)/share/korvian" \
	  2>/dev/null || true
	rm -f $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# folder of its own. Any report of either sanitizer fails its test.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

sanitize:
	@scripts/deps.sh tests
	@[ -f $(SANITIZE_BUILD)/CMakeCache.txt ] || cmake -S . -B $(SANITIZE_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 300

# libFuzzer targets (clang), one per fuzz/NAME_fuzz.cpp, in a build folder of their own;
# each runs FUZZ_SECONDS from a scratch copy of its seeds in fuzz/corpus/NAME/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	@scripts/deps.sh tests
	@scripts/fuzz-deps.sh
	@[ -f $(FUZZ_BUILD)/CMakeCache.txt ] || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIAN_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
