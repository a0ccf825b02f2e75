# Brevan ETL — build, test and demo entry points.
#   make deps    install the Debian packages the build and the tests need (apt-get)
#   make build   installs the build packages, Release build into build/ (build/brevan-etl)
#   make test    deps, sanitizer build with tests into build-test/, every test through CTest
#   make demo    installs what the demo needs, builds, runs every demo script on the demo
#                SQLite database in a fresh folder and shows the files, the log and the window
#   make fuzz    libFuzzer targets (clang), each run for FUZZ_SECONDS
#   make bench   benchmarks, run by hand
#   make lint    installs cppcheck, static analysis of src, tests, tools, fuzz and bench

BUILD       ?= build
TEST_BUILD  ?= build-test
FUZZ_BUILD  ?= build-fuzz
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 30
SUDO        := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

BUILD_PACKAGES := g++ cmake ninja-build make pkg-config unixodbc unixodbc-dev zlib1g-dev libpcre2-dev \
                  libcurl4-openssl-dev libssl-dev qt6-base-dev
TEST_PACKAGES  := libgtest-dev libgmock-dev libsqliteodbc sqlite3 odbc-postgresql postgresql libcpp-httplib-dev mariadb-server odbc-mariadb locales python3-yaml logrotate xvfb xauth imagemagick
FUZZ_PACKAGES  := clang libclang-rt-14-dev libsqliteodbc
DEMO_PACKAGES  := libsqliteodbc sqlite3
BENCH_PACKAGES := fpc lua5.4 hyperfine sqlite3 bc
LINT_PACKAGES  := cppcheck

define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

# Tests also run in the users' locales (Brazil and Portugal), which write "1,5"
# and dd/mm/yyyy dates.
define test_locales
	@for l in pt_BR pt_PT; do \
	  locale -a 2>/dev/null | grep -qix "$$l.utf-\?8" || { \
	    echo "Generating locale $$l.UTF-8"; \
	    $(SUDO) localedef -i $$l -f UTF-8 $$l.UTF-8; \
	  }; \
	done
endef

.PHONY: deps deps-build deps-demo deps-fuzz deps-bench deps-lint build test demo fuzz bench lint clean

deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(LINT_PACKAGES))
	$(call test_locales)

deps-build:
	$(call install_missing,$(BUILD_PACKAGES))

deps-demo:
	$(call install_missing,$(BUILD_PACKAGES) $(DEMO_PACKAGES))

deps-fuzz:
	$(call install_missing,$(BUILD_PACKAGES) $(FUZZ_PACKAGES))

deps-lint:
	$(call install_missing,$(LINT_PACKAGES))

deps-bench:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES))
	$(call test_locales)

build: deps-build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVAN_TESTS=ON -DBREVAN_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

demo: deps-demo build
	demo/run $(BUILD)

fuzz: deps-fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVAN_FUZZ=ON -DBREVAN_GUI=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps-bench build
	bench/run $(BUILD)

# Static analysis with pinned flags (written for Debian's cppcheck 2.10). The
# tests are analysed with the sources, so a function only the tests call is in
# use. One job: with -j cppcheck skips its unusedFunction check, and its build
# folder (the other way to run it in parallel) reports template functions as
# unused. Each suppression in lint/cppcheck-suppressions.txt says why, and
# "information" makes a suppression that no longer matches a finding fail too.
LINT_FLAGS := --enable=warning,style,performance,portability,unusedFunction,information \
              --std=c++20 --platform=unix64 \
              --library=googletest --library=posix --library=gnu \
              --library=libcurl --library=openssl --library=zlib \
              -I src -I tests \
              --inline-suppr --suppressions-list=lint/cppcheck-suppressions.txt \
              --error-exitcode=1 --quiet \
              --template='{file}:{line}:{column}: {severity}: {message} [{id}]'
LINT_PATHS := src tests tools fuzz bench

lint: deps-lint
	@cppcheck --version
	cppcheck $(LINT_FLAGS) $(LINT_PATHS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
