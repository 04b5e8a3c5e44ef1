# swctt: `make run` builds and runs the example deck; `make test` runs every test.
BUILD  ?= build
JOBS   ?= $(shell nproc)
DECK   ?= examples/two_layers.dat

.PHONY: all setup build run test bench clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The console program asks for the deck name; a blank reply falls back to the
# first argument. The report goes to out/DUNMOL.OUT.
run: build
	@mkdir -p out
	@cd out && printf '\n' | ../$(BUILD)/swctt ../$(DECK)
	@echo "report: out/DUNMOL.OUT"
	@grep -E 'CALCULATED BETA|CONTINUED VALUE OF BETA' out/DUNMOL.OUT | tr -s ' ' | sed 's/^ //'

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: build
	@$(BUILD)/bench/swctt_bench

clean:
	rm -rf $(BUILD) out
