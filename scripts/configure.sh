#!/usr/bin/env bash
# Configures the build folder given as $1. The run command and the test
# command share this one configuration, so that whichever runs second
# compiles only what the first did not.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARO_WERROR=ON >/dev/null
