#!/usr/bin/env bash
# run_tests.sh BUILD CTEST-ARGS...: runs ctest with a line a test in
# BUILD/test.log. When every test passes it prints ctest's closing lines
# alone; otherwise the whole log, with the failed tests' output in it.
set -uo pipefail
build=$1
shift
log=$build/test.log
echo "Running the tests in $build (a few minutes; log: $log)"
ctest --test-dir "$build" --output-on-failure "$@" > "$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  cat "$log"
else
  sed -n '/tests passed, /,$p' "$log"
fi
exit $status
