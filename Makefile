# Thin wrapper over CMake. Each command first installs what the machine
# lacks (as root) or says how (tools/prerequisites.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
needs := build

.PHONY: build run test package clean

build:
	@tools/prerequisites.sh $(needs)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_EXTRA)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/pbrain-tessel

test: needs := test
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# pbrain-tessel with its TesselData/, as .tar.gz and .zip in $(BUILD).
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
