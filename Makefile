# The two commands a new machine needs: `make run` and `make test`. Every target installs what
# it needs first (scripts/install-deps.sh does nothing when all is there). Only `make install`
# puts anything outside the build folder.
BUILD ?= build
JOBS ?= 2
TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build run test bench test-asan test-tsan install deb fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The desktop program on the sample composition (needs a display).
run: build
	@$(BUILD)/src/tavol examples/sample.tavol

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build
	@bash bench/run.sh $(BUILD)

# The suite under AddressSanitizer (with UndefinedBehaviorSanitizer) and under ThreadSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan TYPE=Debug CMAKE_FLAGS=-DTAVOL_SANITIZE=address
test-tsan:
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp $$TSAN_OPTIONS" \
	  $(MAKE) --no-print-directory test BUILD=build-tsan TYPE=Debug CMAKE_FLAGS=-DTAVOL_SANITIZE=thread

# Both programs, the menu entry, the icon, the file type and the manual pages under PREFIX, below
# DESTDIR when packaging. Installed for real, the desktop's file type and menu caches are brought
# up to date, so compositions open with Tavol at once.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  if command -v update-mime-database >/dev/null; then update-mime-database "$(PREFIX)/share/mime"; fi; \
	  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$(PREFIX)/share/applications"; fi; \
	fi

# The Debian package of the build: $(BUILD)/tavol_VERSION_ARCH.deb.
deb: build
	@cd $(BUILD) && cpack -G DEB

# The composition reader under libFuzzer for FUZZ_TIME seconds (60 by default), with a memory
# limit; needs clang. The corpus (seeded by the target itself) stays in build-fuzz/corpus, and a
# crash leaves its input in build-fuzz. Not part of make test.
FUZZ_TIME ?= 60
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: apt-get install clang" >&2; exit 1; }
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAVOL_SANITIZE=fuzzer -DBUILD_TESTING=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target composition_fuzz
	@mkdir -p build-fuzz/corpus
	@cd build-fuzz && ./tests/fuzz/composition_fuzz -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 \
	  -malloc_limit_mb=1024 -timeout=60 -print_final_stats=1 corpus

clean:
	rm -rf build build-asan build-tsan build-fuzz
