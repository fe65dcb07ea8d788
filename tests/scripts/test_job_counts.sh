#!/usr/bin/env bash
# The scripts share the machine as they are asked: each one that builds passes BUILD_JOBS
# to the build and each one that runs the tests passes TEST_JOBS to ctest; without them
# they take every core and twice the cores. A count that is no whole number above 0
# stops a script before it builds anything.
#
# Copies of scripts/ and .ci/ run in a scratch tree, with cmake, ctest, nproc and
# dpkg-query replaced by stand-ins that note the job counts they were given.
#
#   test_job_counts.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/top"
cp -r "$source_dir/scripts" "$source_dir/.ci" "$scratch/top/"

# Three cores, whatever machine runs the test.
printf '#!/bin/sh\necho 3\n' >"$scratch/bin/nproc"
# Every package is installed, so nothing goes near apt-get.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$scratch/bin/dpkg-query"
# cmake: a configure step makes its build folder; a build step notes its -j.
cat >"$scratch/bin/cmake" <<'STUB'
#!/usr/bin/env bash
mode=configure jobs=none
while [ $# -gt 0 ]; do
  case "$1" in
    --build) mode=build; shift ;;
    -B) mkdir -p "$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    *) shift ;;
  esac
done
[ "$mode" = configure ] || echo "build $jobs" >>"$JOB_LOG"
STUB
cat >"$scratch/bin/ctest" <<'STUB'
#!/usr/bin/env bash
jobs=none
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    *) shift ;;
  esac
done
echo "test $jobs" >>"$JOB_LOG"
STUB
chmod +x "$scratch/bin/"*

failures=0
# check "SCRIPT [ARGUMENTS]" "EXPECTED NOTES" [exit status] [NAME=VALUE ...]
# The notes are the build and test steps in order, joined by ";". Scripts that go on to
# run what they built (run-app, bench, fuzz) stop there, as nothing was built: their exit
# status is not checked unless one is given.
check() {
  local -a command
  read -ra command <<<"$1"
  local script="${command[0]}" expected="$2" status="$3"
  shift 3
  local log="$scratch/jobs.log" out="$scratch/out.log" rc=0
  : >"$log"
  env -u BUILD_JOBS -u TEST_JOBS PATH="$scratch/bin:$PATH" JOB_LOG="$log" BENCH_DISPLAY=offscreen "$@" \
    "$scratch/top/$script" "${command[@]:1}" >"$out" 2>&1 </dev/null || rc=$?
  local got
  got="$(paste -sd ';' "$log")"
  if [ "$got" != "$expected" ] || { [ -n "$status" ] && [ "$rc" != "$status" ]; }; then
    echo "FAIL: $* ${command[*]}: steps '$got' (exit $rc), expected '$expected'${status:+ (exit $status)}"
    sed 's/^/    /' "$out"
    failures=$((failures + 1))
  else
    echo "ok: $* ${command[*]}: $got"
  fi
}

check scripts/build               "build 3"                        0
check scripts/build               "build 2"                        0 BUILD_JOBS=2
check scripts/run-tests           "build 3;test 6"                 0
check scripts/run-tests           "build 2;test 5"                 0 BUILD_JOBS=2 TEST_JOBS=5
check scripts/run-app             "build 1"                        "" BUILD_JOBS=1
check scripts/run-sanitized-tests "build 3;test 6"                 0
check scripts/run-sanitized-tests "build 1;test 4"                 0 BUILD_JOBS=1 TEST_JOBS=4
check scripts/fuzz                "build 2"                        "" BUILD_JOBS=2
check scripts/bench               "build 2"                        "" BUILD_JOBS=2
check .ci/run                     "build 2;test 3;build 2;test 3"  0 BUILD_JOBS=2 TEST_JOBS=3
# ninja takes -j 0 as no limit at all; these stop before anything is built.
check scripts/build               ""                               2 BUILD_JOBS=0
check scripts/run-tests           ""                               2 TEST_JOBS=all
check scripts/run-sanitized-tests ""                               2 TEST_JOBS=-1
# stress-tests takes --jobs and --rounds by the same rule, before it builds or loads anything.
check "scripts/stress-tests --jobs 0"   ""                         2
check "scripts/stress-tests --jobs 2x"  ""                         2
check "scripts/stress-tests --rounds 0" ""                         2
check "scripts/stress-tests --jobs"     ""                         2
check scripts/stress-tests              ""                         2 TEST_JOBS=0

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
