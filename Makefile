# Thin wrapper around CMake. The targets that build for you install the Debian packages
# they need first (scripts/deps.sh); install and uninstall touch nothing but KORVIAN's files.
#   make            the programs, the tests and the benchmarks
#   make run        the two programs only, then KORVIAN in demo/
#   make test       everything, then the whole test suite
#   make interop    everything, then the tests against Direwolf (real time, about 8 minutes)
#   make deps       only the packages that make and make test need
#   make deb        the Debian package korvian_VERSION_ARCH.deb in build-deb/, checked by
#                   lintian
#   make install    the programs, their manual pages, the documents and the demo folder
#                   under PREFIX (default /usr/local; DESTDIR is put in front, as packagers
#                   use it); builds what is not built yet, installs no package
#   make uninstall  removes what make install put there, and the folders it made when they
#                   are empty
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What make run and make install need of a build folder.
PROGRAM_TARGETS = korvian korvian-tnc manual_pages

.PHONY: all deps programs build-programs run test interop bench deb install uninstall sanitize fuzz clean

# A build folder made for the programs alone is widened for the tests when they are asked
# for; one made with the tests stays as it is.
all:
	@scripts/deps.sh tests
	@grep -q '^KORVIAN_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  $(CONFIGURE) -DKORVIAN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/deps.sh tests

programs:
	@scripts/deps.sh programs
	@$(MAKE) --no-print-directory build-programs

# The programs and their pages in a build folder as it is, or in a new one for the programs
# alone; no packages.
build-programs:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE) -DKORVIAN_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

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
	@scripts/deps.sh bench
	$(BUILD)/korvian_bench
	$(BUILD)/korvian_vs_picocom

# The manual pages name the installed folders, so the build folder is configured for PREFIX
# (again, when it was made for another one) before the pages are built and installed.
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(CONFIGURE) -DKORVIAN_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	@grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	@$(MAKE) --no-print-directory build-programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# What the last install from this build folder wrote, as CMake listed it (without DESTDIR),
# then the folders that the installs made, deepest first, each only when it is empty.
uninstall:
	@[ -f $(BUILD)/install_manifest.txt ] || { echo "Nothing installed from $(BUILD)."; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt | xargs -d '\n' rm -fv --
	@[ ! -f $(BUILD)/install_folders.txt ] || sort -ru $(BUILD)/install_folders.txt | \
	  while IFS= read -r folder; do \
	    [ ! -d "$(DESTDIR)$$folder" ] || rmdir -v --ignore-fail-on-non-empty "$(DESTDIR)$$folder"; \
	  done
	rm -f $(BUILD)/install_manifest.txt $(BUILD)/install_folders.txt

# The Debian package, from the same install rules, in a build folder of its own made for
# /usr with Debian's compiler flags (hardening included); its dependencies are computed by
# dpkg-shlibdeps from the programs. lintian fails the target on any error.
DEB_BUILD ?= build-deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deb:
	@scripts/deps.sh deb
	@[ -f $(DEB_BUILD)/CMakeCache.txt ] || \
	  CXXFLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  LDFLAGS="$$($(DEB_FLAGS) LDFLAGS)" \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=None -DKORVIAN_TESTS=OFF \
	    -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(DEB_BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD)/korvian_*.deb

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)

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
