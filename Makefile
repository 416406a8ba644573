# Thin wrapper over CMake. Each command first installs what the machine
# lacks (as root) or says how (tools/prerequisites.sh).
BUILD ?= build
# Parallel compile jobs: JOBS=N, else the N of `make -jN`, else every core.
JOBS ?= $(or $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS))),$(shell nproc))

# Under `make run` standard input is the engine's: nothing before it may read
# it (apt-get would).
configure = tools/prerequisites.sh $(1) </dev/null && \
  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_EXTRA) </dev/null
# cmake's make takes its jobs from JOBS, not from this make's job server,
# and prints no directory lines.
cmake_build = MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS) </dev/null

.PHONY: build run test package clean

build:
	$(call configure,build)
	$(cmake_build)

# Only the engine and its tables are built, and all that the build says goes
# to standard error: standard output carries the engine's replies alone.
run:
	@{ $(call configure,build) && $(cmake_build) --target pbrain-tessel; } >&2
	@exec $(BUILD)/pbrain-tessel

test:
	$(call configure,test)
	$(cmake_build)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# pbrain-tessel, stripped, with its TesselData/ and README.txt, as .tar.gz
# and .zip in $(BUILD).
package:
	$(call configure,build)
	$(cmake_build) --target pbrain-tessel
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD)
