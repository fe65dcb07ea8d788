# Sourced by the scripts that build or run the tests, so that they share the machine as
# the user asks: BUILD_JOBS compile jobs (default: every core) and TEST_JOBS tests side
# by side (default: twice the cores). Anything but a whole number above 0 stops the
# script: ninja would take 0 as "no limit at all".
# require_count NAME VALUE: stops the script unless VALUE is a whole number above 0.
require_count() {
  if ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "$(basename "$0"): $1 must be a whole number above 0, not '$2'" >&2
    exit 2
  fi
}
build_jobs="${BUILD_JOBS:-$(nproc)}"
test_jobs="${TEST_JOBS:-$(( $(nproc) * 2 ))}"
require_count BUILD_JOBS "$build_jobs"
require_count TEST_JOBS "$test_jobs"
