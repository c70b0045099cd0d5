#!/usr/bin/env bash
# Builds the engine optimised and runs it; arguments go to the engine (e.g.
# -game file). Without -game it runs the sample game that make_data writes
# next to the executable (data.win, where the engine looks by default).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_TESTS=OFF
cmake --build build --target game make_data
has_game=false
for argument in "$@"; do
    if [[ "$argument" == "-game" ]]; then has_game=true; fi
done
if [[ "$has_game" == false ]]; then
    build/tools/datafile/make_data build/engine/run/data.win
fi
exec build/engine/run/game "$@"
