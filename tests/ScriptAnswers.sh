#!/usr/bin/env bash
# The scripts as their usage says, one row a promise: demo.sh reads a scene
# from where the person stands; deps.sh says what it installs where its
# caller asks, and its wait for Debian's package lock ends in one line that
# names the lock and its holder; mutants.py --list keeps that line out of
# its list; wine.sh answers its usage and its mistakes in one line. apt-get,
# dpkg-query, id and cmake are stand-ins on PATH, so nothing is installed or
# built and no lock is touched.
#   ScriptAnswers.sh SOURCE_DIR HOST WORK_DIR
set -uo pipefail
source_dir=$1 host=$2 work=$3
rm -rf "$work" && mkdir -p "$work/bin"
stubs=$work/bin
export STUB_RECORD=$work/apt-calls.txt STUB_COUNT=$work/apt-count.txt

# apt-get as STUB_APT says: ok (records its arguments), held (the lock-frontend
# held by a process, in apt 2.6's words), held-once (held, then ok), other (a
# failure that is no lock's), unopenable (a lock file it cannot open).
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
held() {
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
}
case $STUB_APT in
  held) held ;;
  held-once)
    if [ ! -e "$STUB_COUNT" ]; then : >"$STUB_COUNT"; held; fi ;;
  other) echo "E: Unable to locate package curvetally-no-such-package" >&2; exit 100 ;;
  unopenable)
    echo "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?" >&2
    exit 100 ;;
esac
echo "$*" >>"$STUB_RECORD"
EOF
# dpkg-query: every package installed, or none (STUB_INSTALLED=none).
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
[ "${STUB_INSTALLED:-all}" = none ] || printf 'install ok installed'
EOF
# id: root, so that deps.sh installs.
printf '#!/bin/sh\necho 0\n' >"$stubs/id"
# cmake: the demo's build, done.
printf '#!/bin/sh\nexit 0\n' >"$stubs/cmake"
chmod +x "$stubs"/*

# A copy of the tree's scripts and example in a root of its own, whose
# build/demo holds the host (a link: it finds its module beside the file).
root=$work/root
mkdir -p "$root/scripts" "$root/examples" "$root/build/demo/bin" "$work/elsewhere"
cp "$source_dir/scripts/demo.sh" "$source_dir/scripts/deps.sh" "$root/scripts/"
cp "$source_dir/examples/five-points.scene" "$root/examples/"
ln -s "$host" "$root/build/demo/bin/curvetally-host"
cp "$source_dir/examples/five-points.scene" "$work/elsewhere/here.scene"

failures=0
# row NAME STATUS STDOUT STDERR COMMAND...: COMMAND, run in the folder
# elsewhere with the stand-ins first on PATH, exits with
# STATUS and prints STDOUT and STDERR, each whole up to its last line end
# ("" for nothing).
row() {
  local name=$1 status=$2 want_out=$3 want_err=$4 got
  shift 4
  rm -f "$STUB_RECORD" "$STUB_COUNT"
  # A wait that never ends is cut off, but long after any row's own time
  # on a loaded machine (the mutation list reads every source with clang).
  (cd "$work/elsewhere" && PATH=$stubs:$PATH timeout 900 "$@") >"$work/out.txt" 2>"$work/err.txt"
  got=$?
  if [ "$got" -ne "$status" ] || [ "$(cat "$work/out.txt")" != "$want_out" ] ||
    [ "$(cat "$work/err.txt")" != "$want_err" ]; then
    echo "FAILED: $name: $* exited with $got (wanted $status)"
    echo "  stdout: $(cat "$work/out.txt")"
    echo "  wanted: $want_out"
    echo "  stderr: $(cat "$work/err.txt")"
    echo "  wanted: $want_err"
    failures=$((failures + 1))
  else
    echo "as wanted: $name"
  fi
}
# $deps STATEMENT: STATEMENT in bash, with scripts/deps.sh sourced.
deps=$work/deps
# shellcheck disable=SC2016  # $1 is the script's own
printf '#!/usr/bin/env bash\n. "%s/scripts/deps.sh" && eval "$1"\n' "$source_dir" >"$deps"
chmod +x "$deps"

total="Total length of curves: 14.313727 m"
building="demo.sh: building the module and the host in build/demo (about 15 s the first time)"
row demo_reads_a_scene_from_where_one_stands 0 "$total" "$building" "$root/scripts/demo.sh" ./here.scene
row demo_runs_the_example_when_given_no_scene 0 "$total" "$building" "$root/scripts/demo.sh"
row demo_says_in_one_line_that_a_scene_cannot_be_read 2 "" \
  "$building
curvetally-host: ./absent.scene: cannot read: No such file or directory" "$root/scripts/demo.sh" ./absent.scene

export STUB_INSTALLED=none
installing="Installing (as root, with apt-get): curvetally-no-such-package"
STUB_APT=ok row deps_says_what_it_installs_on_stdout 0 "$installing" "" \
  "$deps" "ensure_packages curvetally-no-such-package"
STUB_APT=ok row deps_says_it_on_stderr_when_asked_before_it_installs 0 "" "$installing
-o DPkg::Lock::Timeout=0 update -qq
-o DPkg::Lock::Timeout=0 install -y -qq curvetally-no-such-package" \
  "$deps" "ensure_packages --stderr curvetally-no-such-package && cat \"\$STUB_RECORD\" >&2"
# mutants.py --list: the list alone on stdout (here the count of its lines
# that are no change), what it installs first on stderr.
STUB_APT=ok row mutants_lists_on_stdout_and_says_what_it_installs_on_stderr 0 0 \
  "Installing (as root, with apt-get): cmake make g++ libgtest-dev python3
$(grep -c '^name: ' "$source_dir/scripts/mutants.txt") mutants" \
  bash -c '"$1" --list --no-generated >"$2"; status=$?
           grep -vc ": \[listed\] " "$2"; exit $status' mutants "$source_dir/scripts/mutants.py" "$work/list.txt"

lock="/var/lib/dpkg/lock-frontend, held by process 4242 (unattended-upgr)"
STUB_APT=held APT_LOCK_WAIT=1 row deps_lock_wait_ends_in_a_line_naming_the_lock 1 \
  "Waiting up to 1 s for another package manager to finish: $lock ..." \
  "apt-get install: $lock, still after 1 s (APT_LOCK_WAIT); try again once it has finished" \
  "$deps" "apt_locked install -y curvetally-no-such-package"
STUB_APT=held APT_LOCK_WAIT=0 row deps_lock_wait_of_0_s_fails_at_once 1 "" \
  "apt-get install: $lock, still after 0 s (APT_LOCK_WAIT); try again once it has finished" \
  "$deps" "apt_locked install -y curvetally-no-such-package"
# A limit far beyond the first try's time, however loaded the machine.
STUB_APT=held-once APT_LOCK_WAIT=600 row deps_goes_on_once_the_lock_is_free 0 \
  "Waiting up to 600 s for another package manager to finish: $lock ..." \
  "-o DPkg::Lock::Timeout=0 install -y curvetally-no-such-package" \
  "$deps" "apt_locked install -y curvetally-no-such-package && cat \"\$STUB_RECORD\" >&2"
STUB_APT=held APT_LOCK_WAIT=10m row deps_wants_a_lock_wait_in_seconds 1 "" \
  "APT_LOCK_WAIT wants a whole number of seconds, not '10m'" \
  "$deps" "apt_locked install -y curvetally-no-such-package"
# No wait when no lock is held: apt-get's words, at once.
STUB_APT=other APT_LOCK_WAIT=600 row deps_shows_a_failure_that_is_no_lock_at_once 1 "" \
  "E: Unable to locate package curvetally-no-such-package
apt-get install failed" "$deps" "apt_locked install -y curvetally-no-such-package"
STUB_APT=unopenable APT_LOCK_WAIT=600 row deps_shows_a_lock_it_cannot_open_at_once 1 "" \
  "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)
E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?
apt-get install failed" "$deps" "apt_locked install -y curvetally-no-such-package"
# wine.sh: its usage on --help, and one line naming what is wrong in its
# arguments, status 2, before it looks for any build or loader.
wine_sh=$source_dir/scripts/wine.sh
see="; see scripts/wine.sh --help"
row wine_sh_prints_its_usage 0 "usage: scripts/wine.sh [--build DIR] PROGRAM [ARGUMENT...]" "" \
  bash -c '"$1" --help | head -n 1' usage "$wine_sh"
row wine_sh_wants_a_build_after_build 2 "" "wine.sh: --build wants a Windows build tree$see" "$wine_sh" --build
row wine_sh_refuses_an_unknown_option 2 "" "wine.sh: unknown option '--bogus'$see" "$wine_sh" --bogus
row wine_sh_names_a_program_that_is_not_there 2 "" "wine.sh: no program bin/no-such.exe$see" \
  "$wine_sh" --build "$work" bin/no-such.exe
row wine_sh_wants_start_or_stop 2 "" "wine.sh: --server wants start or stop$see" "$wine_sh" --server restart
[ "$failures" -eq 0 ]
