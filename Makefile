# Set-up and everyday targets. On a fresh Debian 12 machine, as root:
#   make run    install what is missing, build the release, run the main job
#   make test   install what is missing, build with sanitizers, run every test
#   make bench  build the release and run the benchmarks

SHELL := /bin/bash
JOBS ?= $(shell nproc)
SAMPLE ?= samples/hershey_cities.bis

# Debian packages the build, the tests and the benchmarks need.
PACKAGES := build-essential cmake pkg-config \
            qt6-base-dev qt6-image-formats-plugins libgl-dev fonts-dejavu-core libgdal-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev sqlite3 \
            clang libclang-rt-14-dev python3 python3-ezdxf potrace xvfb xauth parallel time hyperfine \
            qt6-tools-dev qt6-l10n-tools qt6-translations-l10n openbox xdotool imagemagick \
            gdal-bin libjpeg-turbo-progs python3-gdal libjpeg62-turbo-dev

.PHONY: deps run build test bench fuzz clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMEZORIN_TESTS=OFF
	cmake --build build -j$(JOBS)

run: build
	@mkdir -p build/out
	@if [ -x build/bin/mezorin ]; then \
	    build/bin/mezorin $(SAMPLE) build/out/$$(basename $(SAMPLE) .bis).car; \
	else \
	    mkdir -p build/out && \
	    build/bin/mezorin-cli open $(SAMPLE) vectorize join save build/out/$$(basename $(SAMPLE) .bis).car && \
	    echo "wrote build/out/$$(basename $(SAMPLE) .bis).car and .kon"; \
	fi

test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	      -DMEZORIN_SANITIZE=ON -DMEZORIN_BENCH=OFF
	cmake --build build-test -j$(JOBS)
	cd build-test && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	    ctest --output-on-failure -j$(JOBS)

bench: build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMEZORIN_TESTS=OFF -DMEZORIN_BENCH=ON
	cmake --build build -j$(JOBS)
	@for b in build/bin/bench_*; do echo "== $$b"; $$b; done
	@echo "== bench/potrace_compare.sh"; bash bench/potrace_compare.sh build
	@echo "== bench/batch.sh"; MEZORIN_CLI=build/bin/mezorin-cli bash bench/batch.sh
	@echo "== bench/startup.sh"; bash bench/startup.sh build
	@echo "== bench/scale.sh"; bash bench/scale.sh build
	@echo "== bench/image_open_memory.sh"; bash bench/image_open_memory.sh build

# Every libFuzzer target runs for FUZZ_SECONDS (default 60), one after the
# other, starting from its stored corpus; what it finds stays in
# build-fuzz/corpus/<name>.
FUZZ_TARGETS := selection filters vectorize join georeference map_export

fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	      -DMEZORIN_SANITIZE=ON -DMEZORIN_FUZZ=ON -DMEZORIN_GUI=OFF -DMEZORIN_BENCH=OFF
	cmake --build build-fuzz -j$(JOBS) $(foreach t,$(FUZZ_TARGETS),--target fuzz_$(t))
	@for t in $(FUZZ_TARGETS); do \
	    echo "== fuzz_$$t"; \
	    mkdir -p build-fuzz/corpus/$$t; cp -n fuzz/corpus/$$t/* build-fuzz/corpus/$$t/; \
	    build-fuzz/bin/fuzz_$$t -max_total_time=$${FUZZ_SECONDS:-60} -rss_limit_mb=4096 -print_final_stats=1 \
	        -artifact_prefix=build-fuzz/ build-fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf build build-test build-fuzz
