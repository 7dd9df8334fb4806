#!/usr/bin/env bash
# Static file throughput of velto-server against Debian's nginx on the same
# files, driven by wrk: a 4 KiB file over 64 and 1,000 keep-alive connections
# and with a new connection for every request (64 and 256 at once), a 250 KB
# photo and a 1 MiB file over 64 keep-alive connections.
# Usage: bench/run.sh BUILD_DIR
# DURATION (default 10s) may be set; ROUNDS (1) runs each pair that often,
# alternating the two servers, and reports the median run of each, for
# machines whose speed drifts. CASES picks rows by number (default all).
# Each row also gives each server's CPU time per request over its runs.
# SKIP_LISTINGS=1 stops after the rows.
# Then the thumbnails of a first listing (bench/thumbnails.py), the slowest
# 4 KiB request beside such a listing, the phone gallery's screen-sized
# photo, grids and bytes (bench/view.py), the time of folder listings:
# cached thumbnails, 10,000 entries (velto-listing-bench), the album index's
# reads at 1,000,000 photos (velto-marks-bench), and the time of
# a video's poster (velto-poster-bench), and a listing while thumbnails
# are made ahead against the same listing on an idle server (bench/warming.py).
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
server=$(cd "$build" && pwd)/program/velto-server
duration=${DURATION:-10s}
rounds=${ROUNDS:-1}
cases=${CASES:-1 2 3 4 5 6}
photo_source=/usr/share/backgrounds/mate/nature/Garden.jpg
# Debian's interpreter has python3-pil; another python3 first on PATH may not.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

for tool in wrk nginx "$server"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "bench: $tool not found (make build, scripts/setup.sh)" >&2; exit 1; }
done

# Both servers get as many descriptors as the machine allows: 1,000
# connections and their files must not meet the default limit of 1024.
ulimit -n "$(ulimit -Hn)"
descriptors=$(ulimit -n)

work=$(mktemp -d "${TMPDIR:-/tmp}/velto-bench-XXXXXX")
velto_pid=""
nginx_pid=""
stop_servers() {
  if [ -n "$velto_pid" ]; then kill -TERM "$velto_pid" 2>/dev/null || true; wait "$velto_pid" 2>/dev/null || true; fi
  if [ -n "$nginx_pid" ]; then kill -QUIT "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  velto_pid=""
  nginx_pid=""
  rm -rf "$work"
}
trap stop_servers EXIT

free_port() {
  "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- the files, once, then the same bytes for both servers
mkdir -p "$work/files"
head -c 4096 /dev/urandom > "$work/files/small.bin"
"$python" "$here/make_photo.py" "$photo_source" "$work/files/photo.jpg" 250000
head -c 1048576 /dev/urandom > "$work/files/large.bin"

# --- velto-server on a new home (its first run lays the home out)
home="$work/home"
"$server" --home "$home" --port 0 > "$work/velto.out" 2> "$work/velto.err" &
velto_pid=$!
velto_port=""
for _ in $(seq 200); do
  velto_port=$(sed -n 's|^Serving http://127.0.0.1:\([0-9]*\)/$|\1|p' "$work/velto.out")
  [ -n "$velto_port" ] && break
  kill -0 "$velto_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$velto_port" ] || { echo "bench: velto-server did not start:" >&2; cat "$work/velto.err" >&2; exit 1; }
cp "$work/files/"* "$home/templates/"

# --- nginx with its own prefix, pid and logs, as the current user
nginx_port=$(free_port)
mkdir -p "$work/nginx/www" "$work/nginx/temp"
cp "$work/files/"* "$work/nginx/www/"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat > "$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes auto;
worker_rlimit_nofile $descriptors;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections $descriptors; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  keepalive_timeout 300s;
  types { image/jpeg jpg; application/octet-stream bin; }
  default_type application/octet-stream;
  client_body_temp_path $work/nginx/temp/body;
  proxy_temp_path $work/nginx/temp/proxy;
  fastcgi_temp_path $work/nginx/temp/fastcgi;
  uwsgi_temp_path $work/nginx/temp/uwsgi;
  scgi_temp_path $work/nginx/temp/scgi;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $work/nginx/www;
  }
}
CONF
nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
  nginx_up=$( (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && echo yes || true)
  [ -n "$nginx_up" ] && break
  sleep 0.05
done
[ -n "$nginx_up" ] || { echo "bench: nginx did not start:" >&2; cat "$work/nginx/error.log" >&2; exit 1; }

# CPU time (user and system, clock ticks) that the processes have used so
# far, the ended threads of each included.
ticks=$(getconf CLK_TCK)
cpu_ticks() {
  local total=0 pid
  for pid in "$@"; do
    [ -r "/proc/$pid/stat" ] && total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
  done
  echo "$total"
}

# --- one wrk run: THREADS CONNECTIONS SCRIPT URL PID...; prints "requests/s
# bytes/s errors cpu-us-per-request", the CPU time being the server's (the
# given processes') over the run. velto keeps a connection open only when
# the request asks for it, as browsers do; close.lua asks for the opposite.
measure() {
  local line before after
  before=$(cpu_ticks "${@:5}")
  line=$(wrk -t "$1" -c "$2" -d "$duration" -H "Connection: keep-alive" -s "$here/$3" "$4" | grep '^RESULT')
  after=$(cpu_ticks "${@:5}")
  echo "$line" | awk -v cpu=$((after - before)) -v hz="$ticks" \
    '{ printf "%.0f %.0f %d %.2f\n", $2 / $4, $3 / $4, $5 + $6, ($2 ? cpu * 1000000 / hz / $2 : 0) }'
}

# The median of "req/s bytes/s errors cpu" lines by req/s; errors are summed.
median() {
  sort -n | awk '{ line[NR] = $0; errors += $3 } END { split(line[int((NR + 1) / 2)], m, " "); print m[1], m[2], errors, m[4] }'
}

# The rows: file, wrk threads, connections, script, label.
row() {
  case $1 in
    1) echo "small.bin 4 64 report.lua keep-alive" ;;
    2) echo "small.bin 8 1000 report.lua keep-alive" ;;
    3) echo "small.bin 4 64 close.lua new-conn" ;;
    4) echo "small.bin 8 256 close.lua new-conn" ;;
    5) echo "photo.jpg 4 64 report.lua keep-alive" ;;
    6) echo "large.bin 4 64 report.lua keep-alive" ;;
  esac
}

echo "wrk: $duration per run, $rounds round(s), servers alternating; $(nproc) cores, $descriptors descriptors"
printf '%-36s %12s %14s %12s %14s %7s %7s %9s %9s\n' case "velto req/s" "velto bytes/s" "nginx req/s" "nginx bytes/s" "req" "bytes" \
  "velto us" "nginx us"
for number in $cases; do
  read -r file threads connections script label < <(row "$number")
  size=$(stat -c %s "$work/files/$file")
  : > "$work/velto.runs"
  : > "$work/nginx.runs"
  for _ in $(seq "$rounds"); do
    measure "$threads" "$connections" "$script" "http://127.0.0.1:$velto_port/$file" "$velto_pid" >> "$work/velto.runs"
    # shellcheck disable=SC2046 # the master and each worker
    measure "$threads" "$connections" "$script" "http://127.0.0.1:$nginx_port/$file" "$nginx_pid" \
      $(pgrep -P "$nginx_pid") >> "$work/nginx.runs"
  done
  read -r v_req v_bytes v_err v_cpu < <(median < "$work/velto.runs")
  read -r n_req n_bytes n_err n_cpu < <(median < "$work/nginx.runs")
  awk -v f="$file ($size B) $label c$connections t$threads" -v vr="$v_req" -v vb="$v_bytes" -v nr="$n_req" -v nb="$n_bytes" \
    -v vc="$v_cpu" -v nc="$n_cpu" 'BEGIN {
    printf "%-36s %12.0f %14.0f %12.0f %14.0f %6.2fx %6.2fx %9.2f %9.2f\n", f, vr, vb, nr, nb, (nr ? vr / nr : 0), (nb ? vb / nb : 0), vc, nc }'
  [ "$v_err" -eq 0 ] || echo "  velto: $v_err errors or non-2xx answers" >&2
  [ "$n_err" -eq 0 ] || echo "  nginx: $n_err errors or non-2xx answers" >&2
  if [ -n "${VERBOSE:-}" ]; then echo "  velto runs: $(tr '\n' ';' < "$work/velto.runs")"; echo "  nginx runs: $(tr '\n' ';' < "$work/nginx.runs")"; fi
done
echo "req and bytes: velto's figure as a ratio of nginx's; us: the server's CPU time per request, in microseconds"
[ -n "${SKIP_LISTINGS:-}" ] && exit 0

# --- the thumbnails of a first listing
"$python" "$here/thumbnails.py" "$build"

# --- small requests on another connection while a first listing of 100
# photos makes its thumbnails (the engine's test, which prints the figure)
beside="$build/tests/server_listing_beside_test"
if [ -x "$beside" ]; then "$beside" | grep '^4 KiB requests' || echo "bench: $beside failed" >&2; fi

# --- small requests while eight listings make thumbnails and twenty guests
# sign in, on two loops: their percentiles
"$build/bench/velto-slow-work-bench" || echo "bench: velto-slow-work-bench failed" >&2

# --- the phone gallery: screen-sized photo, first and cached grid, a phone's bytes
"$python" "$here/view.py" "$build"

# --- folder listings built through the router
"$build/bench/velto-listing-bench"

# --- the search at 100,000 tags and 500,000 names
"$build/bench/velto-search-bench" "$build/program/templates/velto.mdb" "$work/search"

# --- the album index's reads at 1,000,000 photos: this day's strip, counts and covers
"$build/bench/velto-marks-bench" "$build/program/templates/velto.mdb" "$work/marks"

# --- video posters against ffmpegthumbnailer and plain ffmpeg
"$build/bench/velto-poster-bench" "$work/posters"

# --- a listing while thumbnails are made ahead, against an idle server
"$python" "$here/warming.py" "$build"
