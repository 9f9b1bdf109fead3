#!/usr/bin/env bash
# Shows that a change leaves the sound bit-identical: builds tools/render-check (from this tree)
# at two revisions, renders every factory preset's five sounds and the groove with each, and
# compares the two dumps record by record.
#   tools/compare-renders.sh BEFORE [AFTER]      (AFTER defaults to the working tree)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
before=${1:?usage: tools/compare-renders.sh BEFORE [AFTER]}
after=${2:-}
work=$(mktemp -d)
cleanup() { git -C "$root" worktree remove --force "$work/before" >/dev/null 2>&1 || true
            [ -n "$after" ] && git -C "$root" worktree remove --force "$work/after" >/dev/null 2>&1 || true
            rm -rf "$work"; }
trap cleanup EXIT

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

build_at() {   # tree folder -> path of the built tool
    local tree=$1
    rm -rf "$tree/tools/render-check"
    cp -r "$root/tools/render-check" "$tree/tools/render-check"
    cmake -S "$tree" -B "$tree/build-check" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDWORK_TESTS=OFF \
        -DTHUDWORK_BENCH=OFF -DTHUDWORK_TOOLS=ON "${launcher[@]}" >/dev/null
    cmake --build "$tree/build-check" --target thudwork-render-check -j "${THUDWORK_JOBS:-$(nproc)}" >/dev/null
}

git worktree add --detach "$work/before" "$before" >/dev/null 2>&1
build_at "$work/before"
if [ -n "$after" ]; then
    git worktree add --detach "$work/after" "$after" >/dev/null 2>&1
    after_tree="$work/after"
else
    after_tree="$work/current"
    mkdir -p "$after_tree"
    git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$after_tree"
fi
build_at "$after_tree"

for side in before after; do
    tree="$work/$side"; [ $side = after ] && tree=$after_tree
    mkdir -p "$work/home-$side"
    HOME="$work/home-$side" XDG_CONFIG_HOME="$work/home-$side/.config" XDG_DATA_HOME="$work/home-$side/.local/share" \
        "$tree/build-check/tools/render-check/thudwork-render-check" "$work/$side.dump" >/dev/null
done
after_name="the working tree"
[ -n "$after" ] && after_name=$(git rev-parse --short "$after")
echo "before: $(git rev-parse --short "$before")  after: $after_name"
"$after_tree/build-check/tools/render-check/thudwork-render-check" --compare "$work/before.dump" "$work/after.dump"
