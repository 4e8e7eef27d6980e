#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the program folder elsewhere and runs it there:
# the installed program must find its assets beside itself.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
for path in bin/pelora bin/assets/pelora/styles/widgets bin/assets/pelora/styles/mounts bin/assets/pelora/themes \
            bin/assets/pelora/icons bin/assets/app/styles bin/assets/app/icons; do
  [[ -e "$work/prefix/$path" ]] || { echo "missing after install: $path"; exit 1; }
done

mv "$work/prefix/bin" "$work/moved"
mkdir -p "$work/home/config" "$work/home/runtime"
chmod 700 "$work/home/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/runtime" \
  QT_QPA_PLATFORM=offscreen PELORA_SHOT="$work/shot.png" "$work/moved/pelora"
[[ -s "$work/shot.png" ]] || { echo "the moved program took no screenshot"; exit 1; }
# The source tree's assets would also work; emptying the moved themes folder proves that the
# deployed tree is the one in use.
rm "$work/moved/assets/pelora/themes/"*.json
if HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home/runtime" \
   QT_QPA_PLATFORM=offscreen PELORA_SHOT="$work/never.png" "$work/moved/pelora" 2>"$work/err"; then
  echo "the moved program ignored its own assets"; exit 1
fi
grep -qx "Pelora: failed to initialize." "$work/err" || { echo "unexpected error output:"; cat "$work/err"; exit 1; }
echo "installed program runs from its own folder"
