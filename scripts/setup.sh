#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Runs apt-get update only when something is missing, and installs nothing
# when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3 zlib1g-dev unzip libarchive-tools
  libvips-dev libvips-tools libjpeg-dev libjpeg-turbo-progs
  libqrencode-dev zbar-tools libsodium-dev libexif-dev
  ffmpeg ffmpegthumbnailer libraw-dev
  python3 python3-pil
  mate-backgrounds
  chromium
  nginx-light wrk procps
)
if [ "${VELTO_WITH_QT:-1}" = 1 ]; then
  # The desktop program: Qt Widgets and WebEngine with the browser's helper
  # process (only recommended, so named here), software OpenGL and a font
  # for a display without a GPU, xdg-open for the default browser, the icon
  # theme its menu entry's icon goes into; a virtual display for the tests.
  packages+=(
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin
    libgl1-mesa-dri libegl-mesa0 fonts-dejavu-core
    xdg-utils hicolor-icon-theme
    xvfb xauth
  )
fi

# The machine may carry its own Node.js build that bundles npm; install
# Debian's only when there is none.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # apt's own lines go to a log, shown only when it fails.
  ./scripts/quietly.sh build/setup.log "Installing: ${missing[*]}" \
    sh -c "$sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends ${missing[*]}"
fi

# Each npm folder gets the versions its package-lock.json pins, installed
# again only when its first package's version differs: the browser tests
# drive Debian's chromium through playwright-core (the last version that
# runs on Debian 12's Node.js 18), and the build copies the map's Leaflet and
# land outlines into the web root. Without npm the browser tests are
# reported as skipped, and the build says that the map's packages are missing.
version_of() { sed -n '/"version"/{s/.*"version": *"\([^"]*\)".*/\1/p;q}'; }
npm_folder() {
  local folder=$1 package=$2 wanted installed=""
  [ -f "$folder/package.json" ] && command -v npm >/dev/null 2>&1 || return 0
  wanted=$(sed -n "/\"node_modules\/$package\"/,/}/p" "$folder/package-lock.json" | version_of)
  if [ -f "$folder/node_modules/$package/package.json" ]; then
    installed=$(version_of < "$folder/node_modules/$package/package.json")
  fi
  if [ "$installed" != "$wanted" ]; then
    ./scripts/quietly.sh "build/npm-${folder//\//-}.log" "Installing $package $wanted into $folder" \
      sh -c "cd '$folder' && npm ci --no-audit --no-fund --silent"
  fi
}
npm_folder tests/browser playwright-core
npm_folder webroot/map leaflet
npm_folder webroot/map world-atlas
