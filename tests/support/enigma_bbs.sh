#!/bin/bash
# ENiGMA½ from its bundle (a folder with the tree's source, the overlay and the two packed
# packages; its README), for the tests that run the program as its door.
#   enigma_bbs.sh tree BUNDLE CACHE   makes CACHE/enigma-bbs once per bundle: the tree, the
#                                     overlay over it, its npm packages installed (minutes)
#   enigma_bbs.sh run CACHE FOLDER PORT COMMAND MENU
#                                     a BBS of its own in FOLDER: the tree linked in, its own
#                                     configuration and user database, telnet on
#                                     127.0.0.1:PORT, the doors menu given the submit entry in
#                                     the file COMMAND and the door's menu in the file MENU;
#                                     then ENiGMA runs in the foreground
set -euo pipefail

tree() {
  local bundle=$1 cache=$2
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9  # one set-up at a time; the others wait for it and take it
  local stamp
  stamp=$(cd "$bundle" && sha256sum enigma-bbs-*.tar.gz enigma-overlay.tar.gz ./*.tgz | sha256sum)
  if [[ -f $cache/enigma-bbs/.kelvor-ready && $(cat "$cache/enigma-bbs/.kelvor-ready") == "$stamp" ]]; then
    return 0
  fi
  rm -rf "$cache/enigma-bbs" "$cache"/*.tgz
  cp "$bundle"/*.tgz "$cache/"  # the overlay's package.json names them as ../<name>.tgz
  tar -xzf "$bundle"/enigma-bbs-*.tar.gz -C "$cache"
  tar -xzf "$bundle/enigma-overlay.tar.gz" -C "$cache/enigma-bbs"
  # node-gyp builds against the installed Node's headers; it cannot fetch them.
  local nodedir
  nodedir=$(dirname "$(dirname "$(command -v node)")")
  (cd "$cache/enigma-bbs" &&
     npm install --foreground-scripts --no-audit --no-fund --nodedir="$nodedir" \
       >"$cache/npm-install.log" 2>&1) ||
    { tail -n 30 "$cache/npm-install.log" >&2; echo "npm install failed (log $cache/npm-install.log)" >&2; exit 1; }
  echo "$stamp" >"$cache/enigma-bbs/.kelvor-ready"
}

run() {
  local cache=$1 folder=$2 port=$3 command=$4 menu=$5
  local bbs=$folder/enigma-bbs
  mkdir -p "$bbs"
  # The tree as hard links (the BBS writes its drop files and logs into its own folder);
  # the configuration and the database real copies, as the BBS changes them.
  cp -al "$cache/enigma-bbs/." "$bbs/"
  rm -rf "$bbs/config" "$bbs/db" "$bbs/logs" "$bbs/drop"
  cp -r "$cache/enigma-bbs/config" "$cache/enigma-bbs/db" "$bbs/"
  mkdir -p "$folder/doors" "$folder/work"
  sed -i -e "s|@ENIGMA@|$bbs|g" -e "s|@DOORS@|$folder/doors|g" -e "s|@DOOR_COMMAND@|/bin/false|g" \
    -e "s|@WORK@|$folder/work|g" "$bbs"/config/config.hjson "$bbs"/config/menus/*.hjson
  sed -i -e "s|port: 24100|port: $port|" "$bbs/config/config.hjson"
  grep -q "port: $port" "$bbs/config/config.hjson" || { echo "no telnet port in the configuration" >&2; exit 1; }
  local doors=$bbs/config/menus/new_enigma_bbs-doors.hjson
  # The command first in the menu's list; the menu between the other doors' menus.
  sed -i -e "/submit: \[/r $command" -e "/^        \/\/  Local Door Example/r $menu" "$doors"
  grep -q 'command: "APPLY"' "$doors" && grep -q "doorKelvor: {" "$doors" ||
    { echo "the doors menu did not take the door" >&2; exit 1; }
  cd "$bbs"
  exec node main.js
}

case "${1:-}" in
  tree) shift; tree "$@" ;;
  run) shift; run "$@" ;;
  *) echo "usage: $0 tree BUNDLE CACHE | run CACHE FOLDER PORT PROGRAM INTAKE" >&2; exit 2 ;;
esac
