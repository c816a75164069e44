#!/usr/bin/env bash
# scripts/check-layers on small trees of its own: an engine file that includes a header of
# the GUI, the game or the shell fails it, naming the file, in any folder of engine/ (the
# program entry included); the same includes from the shell pass.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# A tree with one file holding one include.
write() {
  rm -rf "$tree"/*
  mkdir -p "$tree/$(dirname "$1")"
  printf '#include "%s"\n' "$2" >"$tree/$1"
}
expect() {
  local want=$1 file=$2 header=$3 out status=0
  write "$file" "$header"
  out=$("$check" "$tree" 2>&1) || status=$?
  if [[ $want == fail ]]; then
    if ((status == 0)) || [[ $out != *"$file"* ]]; then
      echo "FAIL: $file including $header passed or was not named: $out"
      failures=$((failures + 1))
    fi
  elif ((status != 0)); then
    echo "FAIL: $file including $header was refused: $out"
    failures=$((failures + 1))
  fi
}

for header in gui/gui_manager.h game/game.h shell/startup.h; do
  for file in engine/core/main.cpp engine/other/new_part.cpp; do
    expect fail "$file" "$header"
  done
  expect pass shell/main.cpp "$header"
done
expect fail engine/window/sdl/sdl_video.cpp options/config.h
expect pass engine/render/render.cpp engine/window/window.h

((failures == 0)) && echo "check-layers refuses every engine include from above it"
exit $((failures != 0))
