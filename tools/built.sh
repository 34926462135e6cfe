# Sourced by the measuring scripts: builds one variant of the program from the tree as it stands
# (an incremental build, so a change since the last build is never measured stale; the packages
# are installed first on a machine that has not built it yet), sets `program` to it, and picks
# the headless drivers.
#   source tools/built.sh release
variant=${1:-release}
root=${CRUMBVALE_BUILD_ROOT:-build}
if [ ! -d "$root/$variant" ]; then
  bash scripts/deps.sh
fi
echo "building the $variant program into $root/$variant..." >&2
# One build of a folder at a time: two measuring scripts started together share it.
mkdir -p "$root"
flock "$root/.$variant.lock" bash scripts/build.sh "$variant" >/dev/null
program=$root/$variant/apps/desktop/crumbvale
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
