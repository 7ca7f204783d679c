# The two commands a developer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DLECTORIN_WERROR=ON
endif

# A Node.js fetched by scripts/install-node, when the machine's is too old, goes first.
export PATH := $(CURDIR)/.tools/node/node_modules/.bin:$(PATH)

CLIENT_DIR := packages/client
SERVER_BIN = $(abspath $(BUILD_DIR))/server/lectorin-server

FUZZ_SECONDS ?= 600
FUZZ_DIR := server/fuzz
FUZZ_BUILD = $(BUILD_DIR)-fuzz

.PHONY: all deps build client run test format format-check bench fuzz clean

all: build

deps:
	scripts/install-deps
	scripts/install-node

build: deps client
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The web front end into $(CLIENT_DIR)/dist-h5; npm ci only when the lock changed.
client: deps $(CLIENT_DIR)/node_modules/.installed
	cd $(CLIENT_DIR) && npm run build

$(CLIENT_DIR)/node_modules/.installed: $(CLIENT_DIR)/package-lock.json
	cd $(CLIENT_DIR) && npm ci --no-audit --no-fund
	touch $@

# The desktop app, from the build tree laid out like an installation (see the README).
run: build
	$(BUILD_DIR)/desktop/stage/bin/lectorin

# One pinned clang-format (installed by scripts/install-deps), so every machine formats alike.
CLANG_FORMAT ?= clang-format-14
CXX_SOURCES = git ls-files -z '*.cpp' '*.h'

format: deps
	$(CXX_SOURCES) | xargs -0 $(CLANG_FORMAT) -i

format-check: deps
	$(CXX_SOURCES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

test: build format-check
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(CLIENT_DIR) && npm run lint && LECTORIN_SERVER=$(SERVER_BIN) npm test && LECTORIN_SERVER=$(SERVER_BIN) npm run e2e

# Every benchmark in turn (see bench/run-all.mjs), then one table of all figures against their targets.
bench: build
	node bench/run-all.mjs $(SERVER_BIN) $(BUILD_DIR)

# The call fuzzer (clang, libFuzzer, ASan, UBSan) in a build tree of its own,
# for FUZZ_SECONDS, from the seeds and the kept corpus. The new inputs that
# reach new code are merged into the kept corpus (edges only, so it stays
# small); crashes land in $(FUZZ_BUILD)/crashes/.
fuzz:
	scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DLECTORIN_FUZZ=ON -DLECTORIN_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) --target api_call_fuzzer -j $(JOBS)
	rm -rf $(FUZZ_BUILD)/corpus-new && mkdir -p $(FUZZ_BUILD)/corpus-new $(FUZZ_BUILD)/crashes
	$(FUZZ_BUILD)/server/api_call_fuzzer $(FUZZ_BUILD)/corpus-new $(FUZZ_DIR)/corpus $(FUZZ_DIR)/seeds \
	  -dict=$(FUZZ_DIR)/api_call.dict -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -timeout=10 \
	  -artifact_prefix=$(abspath $(FUZZ_BUILD))/crashes/ -print_final_stats=1
	$(FUZZ_BUILD)/server/api_call_fuzzer -merge=1 -use_counters=0 $(FUZZ_DIR)/corpus $(FUZZ_BUILD)/corpus-new

clean:
	rm -rf $(BUILD_DIR)
