# Sourced by the scripts that build Kestrel before they use it. Sets root (the
# repository, also the working folder) and build (the build folder: BUILD_DIR,
# default build, relative to the repository), and defines
#
#   kestrel_build [targets...]   installs what is missing, configures the build
#                                folder the first time (warnings as errors, as
#                                for every developer and CI), builds the targets
#                                (all without), as many jobs at once as there
#                                are processors unless CMAKE_BUILD_PARALLEL_LEVEL says
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
[[ $build == /* ]] || build=$root/$build

kestrel_build() {
  bash "$root/scripts/setup-deps"
  if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTREL_WERROR=ON
  elif ! grep -qx 'KESTREL_WERROR:BOOL=ON' "$build/CMakeCache.txt"; then
    cmake "$build" -DKESTREL_WERROR=ON
  fi
  export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
  cmake --build "$build" ${1:+--target "$@"}
}
