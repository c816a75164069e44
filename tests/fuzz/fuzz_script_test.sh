#!/usr/bin/env bash
# scripts/fuzz on fake targets of its own (fake_target.cpp, built here with clang):
#   - an input that goes over the time limit only on the first run (as on a busy machine) is
#     set aside in slow/ and taken out of the corpus, and its target goes on fuzzing;
#   - an input that waits past the limit without using the processor fails the run;
#   - the summary gives each target the seconds it fuzzed and the executions of those runs,
#     and a target that fuzzed less than half its time says so: with --warn-short the run
#     passes, without it the run fails.
set -euo pipefail
fuzz=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

clang++ -std=c++17 -O1 -fsanitize=fuzzer "$here/fake_target.cpp" -o "$work/fake_target"
seconds=10
export FAKE_FUZZ_FLAGS

hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
# A fresh run folder: the programs, the build folder with the corpora and the marks.
prepare() {
  run=$work/$1
  shift
  mkdir -p "$run/programs" "$run/flags"
  FAKE_FUZZ_FLAGS=$run/flags
  for t in "$@"; do
    cp "$work/fake_target" "$run/programs/fuzz_$t"
    mkdir -p "$run/build/corpus/$t"
  done
}
# corpus_input TARGET TEXT [slow|hang]
corpus_input() {
  printf '%s' "$2" >"$run/build/corpus/$1/$(hex "$2")"
  if (($# > 2)); then : >"$FAKE_FUZZ_FLAGS/$(hex "$2").$3"; fi
}
fuzz_run() {
  status=0
  OZ_FUZZ_BUILD=$run/build "$fuzz" --programs "$run/programs" --seconds "$seconds" \
    --timeout 1 "$@" >"$run/out" 2>&1 || status=$?
}
# The summary line of a target: "<target> <fuzzed> s <executions> <exec/s> <cov> <ft> <result>".
summary() { grep -E "^$1 +[0-9.]+ s +[0-9]+ +([0-9]+|\?) " "$run/out" || true; }
fuzzed_of() { awk '{ print $2 }' <<<"$(summary "$1")"; }
executions_of() { awk '{ print $4 }' <<<"$(summary "$1")"; }
# holds FOLDER TEXT: some file under FOLDER holds exactly TEXT.
holds() {
  local f
  for f in "$1"/*; do
    [[ -f $f ]] && cmp -s "$f" <(printf '%s' "$2") && return 0
  done
  return 1
}
at_least_half() { awk -v f="$1" -v s="$seconds" 'BEGIN { exit !(f != "" && f * 2 >= s) }'; }

# As on a loaded machine: one input over the limit once in one target, six in another.
prepare loaded plain slow_once slow_many
corpus_input plain "an ordinary input"
corpus_input slow_once "an ordinary input"
corpus_input slow_once "slow on a busy machine" slow
for i in 1 2 3 4 5 6; do corpus_input slow_many "slow on a busy machine $i" slow; done
fuzz_run --jobs 3 --warn-short
((status == 0)) || fail "the loaded run failed (exit $status): $(cat "$run/out")"
for t in plain slow_once slow_many; do
  [[ -n $(summary "$t") ]] || fail "no summary line with fuzzed seconds and executions for $t"
done
for t in plain slow_once; do
  line=$(summary "$t")
  executions=$(executions_of "$t")
  at_least_half "$(fuzzed_of "$t")" || fail "$t fuzzed less than half its $seconds s: $line"
  ((${executions:-0} > 100)) || fail "$t hardly ran: $line"
  [[ $line == *" ok"* && $line != *"less than half"* ]] || fail "$t is not plainly ok: $line"
done
[[ ! -e $FAKE_FUZZ_FLAGS/$(hex "slow on a busy machine").slow ]] ||
  fail "the slow input of slow_once never ran"
holds "$run/build/slow/slow_once" "slow on a busy machine" ||
  fail "the slow input of slow_once was not set aside in slow/"
! holds "$run/build/corpus/slow_once" "slow on a busy machine" ||
  fail "the slow input of slow_once stayed in the corpus"
[[ $(summary slow_once) == *"over the limit under load only"* ]] ||
  fail "slow_once does not tell of its slow input: $(summary slow_once)"
line=$(summary slow_many)
! at_least_half "$(fuzzed_of slow_many)" || fail "slow_many cannot have fuzzed half its time: $line"
[[ $line == *"fuzzed less than half its time"* && $line != *FAILED* ]] ||
  fail "slow_many does not warn of fuzzing less than half its time: $line"
met=0
for i in 1 2 3 4 5 6; do
  # The time runs out before the last ones are met.
  [[ ! -e $FAKE_FUZZ_FLAGS/$(hex "slow on a busy machine $i").slow ]] || continue
  met=$((met + 1))
  ! holds "$run/build/corpus/slow_many" "slow on a busy machine $i" ||
    fail "slow input $i of slow_many stayed in the corpus"
  holds "$run/build/slow/slow_many" "slow on a busy machine $i" ||
    fail "slow input $i of slow_many was not set aside in slow/"
done
((met >= 3)) || fail "slow_many met only $met of its slow inputs"

# Without --warn-short too little fuzzing fails; an input that blocks fails whatever.
prepare strict hang slow_many
corpus_input hang "an ordinary input"
corpus_input hang "waits for nothing" hang
for i in 1 2 3 4 5 6; do corpus_input slow_many "slow on a busy machine $i" slow; done
fuzz_run --jobs 2
((status != 0)) || fail "the strict run passed: $(cat "$run/out")"
[[ $(summary slow_many) == *"FAILED"*"fuzzed less than half its time"* ]] ||
  fail "slow_many does not fail for fuzzing less than half its time: $(summary slow_many)"
line=$(grep -E '^hang ' "$run/out" || true)
[[ $line == *"FAILED (exit"* ]] || fail "the input that blocks did not fail its target: $line"
grep -q '^fuzz: hang: timeout-[0-9a-f]* hangs' "$run/out" ||
  fail "the failure of the input that blocks does not say it hangs: $(cat "$run/out")"
! holds "$run/build/slow/hang" "waits for nothing" 2>/dev/null ||
  fail "the input that blocks was set aside as slow"
holds "$run/build/crashes/hang" "waits for nothing" ||
  fail "the input that blocks is not kept with the crashes"

((failures == 0)) && echo "scripts/fuzz sets slow inputs aside, catches hangs and tells how long it fuzzed"
exit $((failures != 0))
