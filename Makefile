# swctt: `make run` builds and runs the example deck; `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# Debian's interpreter: the Python module is built for it and tested with it.
PYTHON     ?= /usr/bin/python3
DECK       ?= examples/two_layers.dat
# `make fuzz`: how long, and in how many processes.
FUZZ_SECONDS ?= 600
FUZZ_JOBS    ?= 1
# `make test`: executions of its fixed-seed fuzz runs, split over seeds run
# side by side.
FUZZ_RUNS    ?= 60000

.PHONY: all setup configure build program python build-asan build-tsan build-fuzz run reference test test-unit \
        test-asan test-tsan test-fuzz fuzz lint lint-core format format-check bench bench-python bench-campaign clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE=$(PYTHON) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The Python package alone: $(BUILD)/python/swctt/, for PYTHONPATH=$(BUILD)/python.
python: configure
	@cmake --build $(BUILD) -j$(JOBS) --target swctt_python
	@echo "module: $(BUILD)/python (PYTHONPATH=$(BUILD)/python $(PYTHON))"

# The same sources and tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report fails the test that caused it). -O1 with line tables only: half
# the compile time of -O2 -g, and assert() stays on. Without the Python module:
# an interpreter that is not built with the sanitizers cannot load it.
build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" \
	  -DSWCTT_SANITIZE=ON -DSWCTT_BENCH=OFF -DSWCTT_PYTHON=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)

# The tests that run work on several threads (the parallel driver, the pool,
# the fit, its several starts (ParallelFit, FieldFitCommand) and its scan, the
# check's convergence runs, the kept fuzz inputs on many threads, the ensemble
# sampler and the seeded draws on many threads, the design's search and
# simulated tests (also on the field model around the well), the fit's
# profiles, Monte Carlo draws and posterior on one thread and several, and
# the command with them) under ThreadSanitizer; any report fails the test that
# caused it. The tree compiles only the test files that define them
# (tests/CMakeLists.txt).
TSAN_TESTS := ParallelRun|ThreadPool|ParallelFit|ScanRun|FuzzInputs|Threads\.|FitCommand|FieldFitCommand|EnsembleSampler\.Same|RandomDraws\.AnItem|ParallelCheck|ParallelDesign|DesignCommand|FieldDesign\.TheSame|UncertaintyThreads
build-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" \
	  -DSWCTT_SANITIZE_THREADS=ON -DSWCTT_BENCH=OFF -DSWCTT_PYTHON=OFF \
	  -DSWCTT_TEST_SELECTION='$(TSAN_TESTS)' >/dev/null
	@cmake --build $(TSAN_BUILD) -j$(JOBS)

# The deck fuzz target, built with clang++ (fuzz/CMakeLists.txt).
build-fuzz: setup
	@cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	  -DSWCTT_FUZZ_RUNS=$(FUZZ_RUNS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)

# The program alone: what `make run` runs, without the tests and benchmarks.
program: configure
	@cmake --build $(BUILD) -j$(JOBS) --target swctt

# The console program asks for the deck name; a blank reply falls back to the
# first argument. The report goes to out/DUNMOL.OUT.
run: program
	@mkdir -p out
	@cd out && printf '\n' | $(abspath $(BUILD))/swctt $(abspath $(DECK))
	@echo "report: out/DUNMOL.OUT"
	@grep -E 'CALCULATED BETA|CONTINUED VALUE OF BETA' out/DUNMOL.OUT | tr -s ' ' | sed 's/^ //'

# docs/reference/commands.md, every command's help as the program prints it
# (a test fails when the committed page differs); the campaign's help is the
# Python package's.
reference: program python
	@scripts/reference.sh $(BUILD)/swctt

# Every test: the suite (with the Python module's tests), the suite under the
# sanitizers, the kept fuzz inputs and a fixed-seed fuzz run, and the static
# checks and the layout of the whole tree.
test: test-unit test-asan test-tsan test-fuzz lint format-check

test-unit: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan: build-asan
	@ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

test-tsan: build-tsan
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan-suppressions.txt \
	  ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS) -R '$(TSAN_TESTS)'

test-fuzz: build-fuzz
	@ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

# Fuzzing for new faults: `make fuzz FUZZ_SECONDS=3600 FUZZ_JOBS=4`. New
# inputs collect in $(FUZZ_BUILD)/corpus, a fault's input in
# $(FUZZ_BUILD)/artifacts/ (see fuzz/fuzz.sh).
fuzz: build-fuzz
	@fuzz/fuzz.sh long $(FUZZ_BUILD)/swctt_fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# clang-tidy (.clang-tidy), one process per file, all files side by side, and
# the check that nothing in src/ converts numbers by the locale; over the whole
# tree: the program, its tests, benchmarks, fuzz target and Python module
# (some 600 CPU-s in all, 40 s on 15 cores; scripts/lint.sh).
# `make lint-core` covers the simulator's core alone, in a few seconds.
LINT_PATHS   := src tests bench fuzz python
CORE_SOURCES := src/state src/input src/driver src/parallel src/cells src/analysis src/report \
                src/results src/main.cpp

lint: build
	@scripts/lint.sh $(BUILD) $(JOBS) $(LINT_PATHS)

lint-core: build
	@scripts/lint.sh $(BUILD) $(JOBS) $(CORE_SOURCES)

# The layout of .clang-format: `make format` lays out every source and header
# of the tree so, `make format-check` (part of `make test`) refuses any other.
LAYOUT_FILES = find $(LINT_PATHS) \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z

format: setup
	@$(LAYOUT_FILES) | xargs -0 clang-format -i

format-check: setup
	@$(LAYOUT_FILES) | xargs -0 clang-format --dry-run -Werror
	@echo "format-check: every source as .clang-format lays it out"

bench: build
	@$(BUILD)/bench/swctt_bench

# A forward run from Python against the same run in process from C++, and a
# loop of 1,000 runs with one value changed.
bench-python: build
	@PYTHONPATH=$(BUILD)/python $(PYTHON) bench/python_bench.py $(BUILD)/bench/swctt_bench

# A campaign of 50 tests, a bootstrap of 200 each, on the local pool and on
# LocalClusters of 1, 2 and 4 workers (a few minutes).
bench-campaign: python
	@PYTHONPATH=$(BUILD)/python $(PYTHON) bench/campaign_bench.py

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) out
