# The commands of README.md: `make run`, `make test` and `make package`. Everything else is CMake,
# configured through the presets of CMakePresets.json (the scripts and CI use the same ones).
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset dev >/dev/null

build: configure
	@cmake --build --preset dev -j $(JOBS)

run: build
	build/bin/duovex

test: build
	ctest --preset dev -j $(JOBS)

# A Debian package (duovex_VERSION_ARCH.deb) in the build folder.
package: build
	cd build && cpack -G DEB

clean:
	rm -rf build
