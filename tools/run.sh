#!/usr/bin/env bash
# Builds the engine optimised and runs it; arguments go to the engine (e.g. -game file).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF
cmake --build build --target game
exec build/engine/run/game "$@"
