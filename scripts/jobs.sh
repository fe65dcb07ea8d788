# Sourced by the scripts that build or run the tests, so that they share the machine as
# the user asks: BUILD_JOBS compile jobs (default: every core) and TEST_JOBS tests side
# by side (default: twice the cores). Anything but a whole number above 0 stops the
# script: ninja would take 0 as "no limit at all".
build_jobs="${BUILD_JOBS:-$(nproc)}"
test_jobs="${TEST_JOBS:-$(( $(nproc) * 2 ))}"
for job_setting in "BUILD_JOBS=$build_jobs" "TEST_JOBS=$test_jobs"; do
  if ! [[ "${job_setting#*=}" =~ ^[1-9][0-9]*$ ]]; then
    echo "$(basename "$0"): ${job_setting%%=*} must be a whole number above 0, not '${job_setting#*=}'" >&2
    exit 2
  fi
done
unset job_setting
