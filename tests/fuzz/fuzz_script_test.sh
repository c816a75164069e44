#!/usr/bin/env bash
# scripts/fuzz on fake targets of its own (fake_target.cpp, built here with clang):
#   - an input that goes over the time limit standing ready to run while busy programs hold
#     its processor, and is quick alone, is set aside in slow/ and taken out of the corpus,
#     and its target goes on fuzzing;
#   - an input that waits past the limit without using the processor fails the run, and so
#     does one that keeps a processor, even when alone it is quick (the state the inputs
#     before it left makes it hang); neither leaves the corpus;
#   - the summary gives each target the seconds it fuzzed (not the time it was kept off the
#     processors), its processor seconds and the seconds by the clock, and the executions of
#     those runs; a target that fuzzed less than half its time (one a busy machine starves of
#     processor time too) says so: with --warn-short the run passes, without it the run
#     fails; one that ran no input after its corpus fails either way.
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
export FAKE_FUZZ_FLAGS

hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }
# A fresh run folder: the programs, the build folder with the corpora and the marks.
prepare() {
  run=$work/$1
  shift
  mkdir -p "$run/programs"
  FAKE_FUZZ_FLAGS=$run/flags
  for t in "$@"; do
    cp "$work/fake_target" "$run/programs/fuzz_$t"
    mkdir -p "$run/build/corpus/$t" "$FAKE_FUZZ_FLAGS/fuzz_$t"
  done
}
mark_of() { echo "$FAKE_FUZZ_FLAGS/fuzz_$1/$(hex "$2").$3"; }
# corpus_input TARGET TEXT [slow|hang|arm|armed|starve|nap]
corpus_input() {
  printf '%s' "$2" >"$run/build/corpus/$1/$(hex "$2")"
  if (($# > 2)); then : >"$(mark_of "$@")"; fi
}
# spin_at TARGET N [once]: the Nth input of each process (of the first only) keeps a processor.
spin_at() {
  local t=$1
  shift
  echo "$*" >"$FAKE_FUZZ_FLAGS/fuzz_$t/spin"
}
# fuzz_run OPTION... -- TARGET...
fuzz_run() {
  local options=()
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  status=0
  # The fake targets' reports of a timeout need no symbols: they come sooner without.
  UBSAN_OPTIONS=symbolize=0 OZ_FUZZ_BUILD=$run/build "$fuzz" --programs "$run/programs" --seconds "$seconds" \
    --timeout 1 "${options[@]}" "$@" >"$run/out" 2>&1 || status=$?
}
# The summary line of a target:
# "<target> <fuzzed> s <cpu> s <wall> s <executions> <exec/s> <cov> <ft> <result>".
summary() { grep -E "^$1 +[0-9.]+ s +[0-9.]+ s +[0-9.]+ s +[0-9]+ +([0-9]+|\?) " "$run/out" || true; }
fuzzed_of() { awk '{ print $2 }' <<<"$(summary "$1")"; }
wall_of() { awk '{ print $6 }' <<<"$(summary "$1")"; }
executions_of() { awk '{ print $8 }' <<<"$(summary "$1")"; }
# holds FOLDER TEXT: some file under FOLDER holds exactly TEXT.
holds() {
  local f
  for f in "$1"/*; do
    [[ -f $f ]] && cmp -s "$f" <(printf '%s' "$2") && return 0
  done
  return 1
}
at_least_half() { awk -v f="$1" -v s="$seconds" 'BEGIN { exit !(f != "" && f * 2 >= s) }'; }
# The result of a target that stood by for its time but was given little processor time.
starved_as_it_should() {
  local line executions
  line=$(summary starved)
  executions=$(executions_of starved)
  at_least_half "$(wall_of starved)" || fail "starved did not stand by for its time: $line"
  ! at_least_half "$(fuzzed_of starved)" ||
    fail "starved counts the time it was kept off the processors as fuzzing: $line"
  ((${executions:-0} > 0)) || fail "starved ran no input: $line"
  [[ $line == *"$1"* ]] || fail "starved does not say \"$1\": $line"
}
# An input that hangs: the target fails and the input stays where it was.
# hangs_as_it_should TARGET TEXT-OF-THE-FAILURE CORPUS-TEXT...
hangs_as_it_should() {
  local t=$1 said=$2 text
  shift 2
  [[ $(summary "$t") == *"FAILED (exit"* ]] || fail "the hang of $t did not fail it: $(summary "$t")"
  grep -q "^fuzz: $t: timeout-[0-9a-f]* hangs: $said" "$run/out" ||
    fail "the failure of $t does not say it hangs ($said): $(grep "^fuzz: $t" "$run/out" || true)"
  compgen -G "$run/build/crashes/$t/timeout-*" >/dev/null || fail "the hang of $t is not kept with the crashes"
  ! compgen -G "$run/build/slow/$t/*" >/dev/null || fail "$t set an input aside as slow"
  for text in "$@"; do
    holds "$run/build/corpus/$t" "$text" || fail "\"$text\" was taken out of the corpus of $t"
  done
}

# As on a loaded machine: one input over the limit once in one target, two in another, and
# a target kept off the processors. Each slow input costs some seconds (the alarm, its
# report, the replay alone and the restart), more the busier the machine.
seconds=20
prepare loaded plain slow_once slow_many starved
corpus_input plain "an ordinary input"
corpus_input slow_once "an ordinary input"
corpus_input slow_once "slow on a busy machine" slow
for i in 1 2; do corpus_input slow_many "slow on a busy machine $i" slow; done
corpus_input starved "an ordinary input"
corpus_input starved "from here on kept off the processors" starve
fuzz_run --jobs 4 --warn-short -- plain slow_once slow_many starved
((status == 0)) || fail "the loaded run failed (exit $status): $(cat "$run/out")"
for t in plain slow_once slow_many starved; do
  [[ -n $(summary "$t") ]] || fail "no summary line with fuzzed seconds and executions for $t"
done
# How much processor time they had depends on the machine; the time by the clock does not.
for t in plain slow_once; do
  line=$(summary "$t")
  executions=$(executions_of "$t")
  at_least_half "$(wall_of "$t")" || fail "$t fuzzed less than half its $seconds s by the clock: $line"
  ((${executions:-0} > 100)) || fail "$t hardly ran: $line"
  [[ $line == *" ok"* && $line != *FAILED* ]] || fail "$t is not ok: $line"
done
[[ ! -e $(mark_of slow_once "slow on a busy machine" slow) ]] ||
  fail "the slow input of slow_once never ran"
holds "$run/build/slow/slow_once" "slow on a busy machine" ||
  fail "the slow input of slow_once was not set aside in slow/: $(grep '^fuzz: slow_once' "$run/out" || true)"
! holds "$run/build/corpus/slow_once" "slow on a busy machine" ||
  fail "the slow input of slow_once stayed in the corpus"
holds "$run/build/corpus/slow_once" "an ordinary input" ||
  fail "the ordinary input of slow_once was taken out of the corpus"
[[ $(summary slow_once) == *"over the limit under load only"* ]] ||
  fail "slow_once does not tell of its slow input: $(summary slow_once)"
line=$(summary slow_many)
[[ $line == *" ok (2 over the limit under load only)"* && $line != *FAILED* ]] ||
  fail "slow_many does not tell of its slow inputs: $line"
for i in 1 2; do
  [[ ! -e $(mark_of slow_many "slow on a busy machine $i" slow) ]] ||
    fail "slow input $i of slow_many never ran"
  ! holds "$run/build/corpus/slow_many" "slow on a busy machine $i" ||
    fail "slow input $i of slow_many stayed in the corpus"
  holds "$run/build/slow/slow_many" "slow on a busy machine $i" ||
    fail "slow input $i of slow_many was not set aside in slow/"
done
starved_as_it_should "ok; fuzzed less than half its time"

# Without --warn-short too little fuzzing fails; an input that blocks fails whatever.
seconds=10
prepare strict hang slow_many starved
corpus_input hang "an ordinary input"
corpus_input hang "waits for nothing" hang
for i in 1 2 3 4 5 6; do corpus_input slow_many "slow on a busy machine $i" slow; done
corpus_input starved "an ordinary input"
corpus_input starved "from here on kept off the processors" starve
fuzz_run --jobs 3 -- hang slow_many starved
((status != 0)) || fail "the strict run passed: $(cat "$run/out")"
[[ $(summary slow_many) =~ FAILED.*(fuzzed\ less\ than\ half\ its\ time|ran\ no\ input\ after\ its\ corpus) ]] ||
  fail "slow_many does not fail for fuzzing less than half its time: $(summary slow_many)"
hangs_as_it_should hang "it waited for something other than a processor" "an ordinary input" "waits for nothing"
starved_as_it_should "FAILED (fuzzed less than half its time"

# Hangs that keep a processor, however quick the input is alone: from the state earlier
# inputs left, on the Nth input of every process or once; and a target whose run through its
# corpus takes all its time (and the second libFuzzer counts it by). Each fails, with
# --warn-short too. The hangs take turns, so that each has a processor of its own.
prepare state nap armed spin_at spin_once
for i in $(seq 10 34); do corpus_input nap "napping $i" nap; done
corpus_input armed "A" arm
corpus_input armed "BB" armed
corpus_input armed "an ordinary input"
corpus_input spin_at "an ordinary input"
spin_at spin_at 20000
corpus_input spin_once "an ordinary input"
spin_at spin_once 20000 once
fuzz_run --jobs 2 --warn-short -- nap armed spin_at spin_once
((status != 0)) || fail "the run with hangs from the state passed: $(cat "$run/out")"
[[ $(summary nap) == *"FAILED (ran no input after its corpus"* ]] ||
  fail "nap ran no input after its corpus and did not fail: $(summary nap)"
hangs_as_it_should armed "it kept a processor .*alone it is quick" "A" "BB" "an ordinary input"
hangs_as_it_should spin_at "it kept a processor .*alone it is quick" "an ordinary input"
hangs_as_it_should spin_once "it kept a processor .*alone it is quick" "an ordinary input"

((failures == 0)) && echo "scripts/fuzz sets slow inputs aside, catches hangs and tells how long it fuzzed"
exit $((failures != 0))
