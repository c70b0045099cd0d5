#!/usr/bin/env bash
# Builds the game optimised and runs it. The build writes the game's data
# file (build/game/data.win, beside the program, where the engine looks by
# default) from the manifest in game/data; arguments go to the engine (e.g.
# -game file to run another data file with the game's code).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF
cmake --build build --target game
exec build/game/game "$@"
