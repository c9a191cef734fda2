# Two commands matter: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_DIR := build/release
# The web page: built with emscripten in WEB_BUILD_DIR, served from WEB_DIR as static files.
WEB_BUILD_DIR := build/web
WEB_DIR := web-build
# Debian's emscripten needs its JavaScript modules found on this path at every optimised link.
EM_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: deps build web play test test-web test-asan test-reliability fuzz soak bench bench-detail balance clean

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# Opens the game window when a display is there; otherwise says so and runs the headless bot.
play: build
	@bash scripts/play $(BUILD_DIR)/app/game

web: deps
	$(EM_ENV) emcmake cmake -S . -B $(WEB_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DDT_WEB_OUTPUT_DIR=$(CURDIR)/$(WEB_DIR) >/dev/null
	$(EM_ENV) cmake --build $(WEB_BUILD_DIR) -j $(JOBS) --target game_web

# The phone build on the local network, so a phone on the same network can open it (the address is
# printed). PORT=8765 by default.
.PHONY: serve-web
serve-web: web
	@command -v node >/dev/null 2>&1 || { echo "serve-web: node is missing; install it with scripts/install-deps" >&2; exit 1; }
	node tests/web/server.mjs $(WEB_DIR) $(or $(PORT),8765) --lan

test: build web
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@bash scripts/fuzz --seconds 3 --jobs $(JOBS)
	@$(MAKE) --no-print-directory test-web

# The browser tests: Playwright (pinned in package.json) driving Debian's Chromium.
test-web:
	@command -v chromium >/dev/null 2>&1 || { echo "test-web: chromium is missing; install it with scripts/install-deps" >&2; exit 1; }
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	DT_WEB_DIR=$(CURDIR)/$(WEB_DIR) node --test tests/web/

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The headless bot killed with SIGKILL at random instants, 300 times on one save folder (some kills
# inside a save); after each kill the save must open, pass an integrity check, hold the last finished
# or the in-flight snapshot, and keep the level number from going back. Then every hand-edited save
# of the table plays a level. `make test` runs six kills and one hand-edited save of each kind.
test-reliability: build
	python3 scripts/kill-test --game $(BUILD_DIR)/app/game --kills $(or $(KILLS),300) --slow-save-us 60000
	python3 scripts/hand-edited-saves --game $(BUILD_DIR)/app/game

# Each fuzz target of tests/fuzz (libFuzzer with clang, ASan and UBSan) for FUZZ_SECONDS (default
# 300) on its seed corpus; `make test` gives each 3 seconds. Skipped, with a line, without clang.
fuzz: deps
	@bash scripts/fuzz --seconds $(or $(FUZZ_SECONDS),300) --jobs $(JOBS)

# The speed table (bench/README.md): every figure with its goal, measured in one run.
# The long play test: the bot plays 20 seeds of 40 levels from fresh saves; every seed must win them all.
soak: build
	JOBS=$(JOBS) bash scripts/soak --seeds 20 --levels 40

bench: build
	@[ -f $(WEB_DIR)/game.wasm ] || echo "bench: no web build, the phone page's figures are left out (make web)" >&2
	@[ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund
	node bench/table.mjs $(BUILD_DIR) $(WEB_DIR)

bench-detail: build
	@for b in frame render game_frame; do [ -x "$(BUILD_DIR)/bench/bench_$$b" ] && "$(BUILD_DIR)/bench/bench_$$b"; done

# The coin economy over DAYS in-game days for SEEDS bot runs: an HTML page with SVG charts, and the
# ledger of every run checked (exit 1 when one does not balance). Not part of `make test`.
DAYS ?= 10
SEEDS ?= 10
BALANCE_OUT ?= docs/balance.html
balance: build
	python3 tools/balance/balance.py --game $(BUILD_DIR)/app/game --days $(DAYS) --seeds $(SEEDS) \
	  --out $(BALANCE_OUT) --work $(BUILD_DIR)/balance --title "Coin balance, $(DAYS) days x $(SEEDS) seeds"

clean:
	rm -rf build $(WEB_DIR)
