#!/usr/bin/env bash
# The SDK as its users meet it: install a built tree into a fresh prefix and move the prefix
# (nothing may point back at where it was installed); compile every installed header alone and the
# application guide's C++ examples; check that version requests are honoured; lay out a small
# application with every option of pelora_add_application; build examples/tasks against the moved
# prefix and run its end-to-end test; install it and run the test again on a moved copy.
# Usage: tests/sdk/run.sh <built tree> [jobs]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "$1" && pwd)
jobs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
step() { echo "sdk: $*"; }
fail() { echo "sdk: FAILED: $*" >&2; exit 1; }

step "install into a fresh prefix and move it"
cmake --install "$build_dir" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/sdk"
if grep -rl --include='*.cmake' -e "$work/installed" -e "$source_dir" -e "$build_dir" "$work/sdk/lib" 2>/dev/null; then
  fail "the package above names an absolute path of the build"
fi
prefix=(-DCMAKE_PREFIX_PATH="$work/sdk")
configure() { cmake -G Ninja -Wno-dev "${prefix[@]}" "$@"; }

step "every installed header compiles on its own"
configure -S "$source_dir/tests/sdk/headers" -B "$work/headers" >/dev/null
cmake --build "$work/headers" -j "$jobs" >"$work/headers.log" 2>&1 \
  || { cat "$work/headers.log"; fail "an installed header does not compile alone"; }

step "the application guide's C++ examples compile"
mkdir -p "$work/snippets"
awk -v dir="$work/snippets" '
  /^```cpp$/ { n++; file = sprintf("%s/snippet%02d.txt", dir, n); inside = 1; next }
  /^```/     { inside = 0; next }
  inside     { print > file }' "$source_dir/docs/application.md"
configure -S "$source_dir/tests/sdk/doc_snippets" -B "$work/doc_snippets" -DSNIPPETS_DIR="$work/snippets" >/dev/null
cmake --build "$work/doc_snippets" -j "$jobs" >"$work/snippets.log" 2>&1 \
  || { cat "$work/snippets.log"; fail "an example of docs/application.md does not compile"; }

step "version requests"
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$work/sdk/lib/cmake/Pelora/PeloraConfigVersion.cmake")
IFS=. read -r major minor _ <<<"$version"
[[ -n "$major" && -n "$minor" ]] || fail "no version in the installed package"
for request in "$major" "$major.$minor" "$version"; do
  configure -S "$source_dir/tests/sdk/version_request" -B "$work/version_$request" -DREQUEST=$request >/dev/null \
    || fail "a request for $request was refused"
done
# Another major version, or a newer release than the one installed, is refused with CMake's reason.
for request in "$((major - 1)).0" "$major.$((minor + 1))" "$((major + 1)).0"; do
  if configure -S "$source_dir/tests/sdk/version_request" -B "$work/version_$request" -DREQUEST=$request \
       >"$work/version.log" 2>&1; then
    fail "a request for $request was accepted"
  fi
  tr -s ' \n' ' ' <"$work/version.log" | grep -q "compatible with requested version \"$request\"" \
    || { cat "$work/version.log"; fail "a request for $request failed without saying why"; }
done

step "pelora_add_application lays out the assets in the build folder and on install"
configure -S "$source_dir/tests/sdk/layout" -B "$work/layout" >/dev/null
cmake --build "$work/layout" -j "$jobs" >/dev/null || fail "the layout project does not build"
cmake --install "$work/layout" --prefix "$work/layout_installed" >/dev/null
for folder in "$work/layout" "$work/layout_installed/apps/layout"; do
  for path in layout_app assets/pelora/styles/widgets/box.lyr assets/pelora/styles/mounts/window.lyr \
              assets/pelora/themes/dark.json assets/pelora/icons/check.svg assets/app/styles/app.lyr \
              assets/app/icons/own.svg assets/app/icons/single_icon.svg assets/app/icons/folder_icon.svg \
              assets/app/media/clip.txt; do
    [[ -e "$folder/$path" ]] || fail "missing beside the application in $folder: $path"
  done
done
if configure -S "$source_dir/tests/sdk/layout" -B "$work/layout_broken" -DBROKEN=ON >"$work/broken.log" 2>&1; then
  fail "an assets folder without styles was accepted"
fi
tr -s ' \n' ' ' <"$work/broken.log" | grep -q 'has no "styles" folder' \
  || { cat "$work/broken.log"; fail "an assets folder without styles failed without saying why"; }

step "build examples/tasks against the package and run its test"
configure -S "$source_dir/examples/tasks" -B "$work/tasks" >/dev/null
cmake --build "$work/tasks" -j "$jobs" >"$work/tasks.log" 2>&1 || { cat "$work/tasks.log"; fail "examples/tasks does not build"; }
ctest --test-dir "$work/tasks" --output-on-failure

step "install examples/tasks, move it, and run the test on that copy"
cmake --install "$work/tasks" --prefix "$work/tasks_installed" >/dev/null
mv "$work/tasks_installed/bin" "$work/tasks_moved"
"$work/tasks/tasks_e2e" "$work/tasks_moved/tasks" >"$work/installed_run.log" 2>&1 \
  || { cat "$work/installed_run.log"; fail "the installed example failed its test"; }
step "all good"
