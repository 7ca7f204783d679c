# The two commands a developer needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DLECTORIN_WERROR=ON
endif

CLIENT_DIR := packages/client
SERVER_BIN = $(abspath $(BUILD_DIR))/server/lectorin-server

.PHONY: all deps build client run test bench clean

all: build

deps:
	scripts/install-deps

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

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(CLIENT_DIR) && npm run lint && LECTORIN_SERVER=$(SERVER_BIN) npm test && LECTORIN_SERVER=$(SERVER_BIN) npm run e2e

bench: build
	node bench/server/run.mjs $(SERVER_BIN)
	node bench/ai-stream/run.mjs $(SERVER_BIN)
	node bench/client-load/run.mjs $(SERVER_BIN)
	node bench/client-boot/run.mjs $(SERVER_BIN)
	node bench/editor-typing/run.mjs $(SERVER_BIN)
	node bench/ai-render/run.mjs
	bench/shell-start/run $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
