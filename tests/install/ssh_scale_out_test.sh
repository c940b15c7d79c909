#!/usr/bin/env bash
# Runs the README's GNU parallel line (as printed there) over ssh for real.
# Two OpenSSH servers on 127.0.0.1 stand in for the machines host1 and host2:
# each has a home directory of its own in the work directory and the installed
# quib on its PATH. The client reaches them through a private ssh
# configuration with throw-away host and user keys and their known_hosts. The
# joined rows must equal the rows of one local run. Nothing outside the work
# directory changes, except /run/sshd, which sshd needs when run as root.
# Arguments: build dir, README, lines file, work dir (emptied first).
# Exit code 77 (skipped) when a tool is missing, unless CI=true: there a
# missing tool fails the test.
set -euo pipefail
build=$1 readme=$2 lines=$(realpath "$3") work=$(realpath -m "$4")

sshd=$(command -v sshd || echo /usr/sbin/sshd)
missing=()
[ -x "$sshd" ] || missing+=(sshd)
for tool in ssh ssh-keygen rsync; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
parallel --version 2>/dev/null | grep '^GNU parallel' >/dev/null || missing+=("GNU parallel")
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]} (Debian packages openssh-server, openssh-client," \
    "parallel, rsync; .ci/run installs them)"
  if [ "${CI:-}" = true ]; then exit 1; fi
  echo "skipped"
  exit 77
fi

remote=$(awk '/^parallel -S /{on = 1} on {print} on && /> rows\.txt$/ {exit}' "$readme")
[ -n "$remote" ] || { echo "parallel line not found in $readme"; exit 1; }

# The servers, and the parallel run while it goes on; all stopped on exit.
sshd_pids=()
run_pid=''
stop_all() {
  local pid
  for pid in $run_pid "${sshd_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  run_pid='' sshd_pids=()
}
finish() {
  local status=$?
  stop_all
  if [ $status = 0 ]; then
    rm -rf "$work"
  else
    for log in "$work"/host*/sshd.log; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
  fi
  exit $status
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

rm -rf "$work"
mkdir -p "$work/client" "$work/parallel"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
ssh-keygen -q -t ed25519 -N '' -C quib-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C quib-test-user -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
user=$(id -un)
# The privilege separation directory, checked by sshd only when run as root.
if [ "$(id -u)" = 0 ] && [ ! -d /run/sshd ]; then
  mkdir -p -m 0755 /run/sshd
fi

# start_host NAME: starts a server on a free port for the machine NAME and
# sets $port. The login goes to the machine's home directory with the
# installed quib first on PATH, then runs the client's command.
start_host() {
  local name=$1 dir=$work/$1 pid _
  mkdir -p "$dir/home"
  cat >"$dir/sshd_config" <<EOF
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
AllowUsers $user
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile none
MaxStartups 100
LogLevel INFO
ForceCommand cd '$dir/home' && PATH='$work/prefix/bin':"\$PATH" && export PATH && eval "\$SSH_ORIGINAL_COMMAND"
EOF
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 12000))
    : >"$dir/sshd.log"
    "$sshd" -D -e -f "$dir/sshd_config" -p "$port" </dev/null >>"$dir/sshd.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      if grep -q "Server listening on 127.0.0.1 port $port" "$dir/sshd.log"; then
        sshd_pids+=("$pid")
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "sshd for $name did not start"
  return 1
}

start_host host1
port1=$port
start_host host2
port2=$port
host_key=$(cut -d ' ' -f 1-2 "$work/host_key.pub")
printf '[127.0.0.1]:%s %s\n' "$port1" "$host_key" "$port2" "$host_key" >"$work/known_hosts"
cat >"$work/ssh_config" <<EOF
Host host1
  Port $port1
Host host2
  Port $port2
Host *
  HostName 127.0.0.1
  User $user
  IdentityFile $work/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
  LogLevel ERROR
EOF
# parallel keeps its files in PARALLEL_HOME and reads its options there; the
# job log says where each job ran.
export PARALLEL_HOME="$work/parallel" PARALLEL_SSH="ssh -F $work/ssh_config"
printf '%s\n' --will-cite "--joblog $work/jobs.log" >"$PARALLEL_HOME/config"

cd "$work/client"
cp "$lines" lines.txt
# One part for each of the eight job slots, so both machines get jobs.
printf '%s\n' '1000 1049' '1050 1099' '1100 1100' '1101 1180' '1181 1250' \
  '1251 1300' '1301 1350' '1351 1399' >parts.txt
# In the background, so that a signal ends the test at once.
timeout 300 sh -c "$remote" </dev/null &
run_pid=$!
wait $run_pid
run_pid=''

"$work/prefix/bin/quib" --sc -q -s 0 -c 1000 -c 1399 -i lines.txt >whole.txt
awk -F '\t' 'NF == 6 && $1 ~ /^ *[0-9]+$/' whole.txt >want.txt
[ "$(wc -l <want.txt)" = 400 ] || { echo "unexpected single run"; cat whole.txt; exit 1; }
diff want.txt rows.txt

for host in host1 host2; do
  awk -F '\t' -v host=$host 'NR > 1 && $2 == host {n++} END {exit !n}' "$work/jobs.log" ||
    { echo "no job ran on $host"; cat "$work/jobs.log"; exit 1; }
  cmp -s lines.txt "$work/$host/home/lines.txt" || { echo "lines.txt not copied to $host"; exit 1; }
done
awk -F '\t' 'NR > 1 && ($7 != 0 || $8 != 0) {bad = 1} END {exit bad}' "$work/jobs.log" ||
  { echo "a job failed"; cat "$work/jobs.log"; exit 1; }
