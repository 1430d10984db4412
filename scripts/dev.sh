#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   scripts/dev.sh run    build and start the standalone application
#   scripts/dev.sh test   build and run every test (plus the sanitizer runs)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build_type=Release

configure() # dir [extra cmake args...]
{
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$build_type "$@" > "$dir.configure.log" 2>&1 \
        || { cat "$dir.configure.log"; return 1; }
}

case "${1:-}" in
    run)
        scripts/install-deps.sh
        configure build
        cmake --build build --target Quorrel_Standalone -j "$jobs"
        exec build/Quorrel_artefacts/$build_type/Standalone/Quorrel
        ;;
    test)
        scripts/install-deps.sh
        configure build
        cmake --build build -j "$jobs"
        ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900

        # The concurrency and lifetime tests again, under each sanitizer.
        for san in thread address; do
            configure "build-$san" -DQUORREL_SANITIZE=$san
            cmake --build "build-$san" --target sanitize-tests -j "$jobs"
            ctest --test-dir "build-$san" -L sanitize --output-on-failure --timeout 900
        done
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
