#!/usr/bin/env bash
# quietly.sh LOG TITLE COMMAND...: runs the command with its output in LOG and
# says one line; the output is shown only when the command fails, with
# make's directory lines left out. Warnings are shown either way.
set -uo pipefail
log=$1
title=$2
shift 2
mkdir -p "$(dirname "$log")"
echo "$title (log: $log)"
"$@" > "$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  grep -v -E '^g?make(\[[0-9]+\])?: (Entering|Leaving) directory' "$log"
  echo "$title: failed (exit $status); the whole output is in $log"
elif grep -q -E 'warning:' "$log"; then
  grep -A4 -E 'warning:' "$log"
fi
exit $status
