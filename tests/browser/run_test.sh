#!/bin/sh
# Runs one browser test file with Node.js:  run_test.sh FILE.test.js ARGS...
# Exits 77, which ctest reports as skipped, when Node.js 18 or later,
# playwright-core or chromium is missing, so a machine without them still
# builds and runs every other test.
here=$(dirname "$0")
skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v node >/dev/null 2>&1 || skip "no node on PATH (scripts/setup.sh installs Node.js and npm)"
major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)
[ "${major:-0}" -ge 18 ] 2>/dev/null || skip "Node.js ${major:-?} is older than 18"
[ -f "$here/node_modules/playwright-core/package.json" ] ||
  skip "playwright-core is not installed in $here (scripts/setup.sh runs npm ci there)"
command -v chromium >/dev/null 2>&1 || skip "no chromium on PATH"
file=$1
shift
exec node "$here/$file" "$@"
