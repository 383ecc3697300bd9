#!/usr/bin/env bash
# scripts/run beside a session that holds its build folder, and beside a program that holds
# its port: refused with a line naming the holder, before anything in the folder changes.
set -euo pipefail
run="$1/scripts/run"
root=$(mktemp -d)
holders=()
cleanup() {
  for pid in ${holders[@]+"${holders[@]}"}; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

# A process that holds lock file $1 as a session of scripts/run does; after $3 seconds it
# writes its line "<pid> $2" there (none when $2 is empty). Waits until it holds the lock;
# its pid goes to holders.
hold() {
  python3 -c 'import fcntl, os, sys, time
f = open(sys.argv[1], "a")
fcntl.flock(f, fcntl.LOCK_EX)
time.sleep(float(sys.argv[3]))
if sys.argv[2]:
    open(sys.argv[1], "w").write("%d %s\n" % (os.getpid(), sys.argv[2]))
time.sleep(120)' "$1" "$2" "$3" &
  holders+=($!)
  while flock -n "$1" true; do sleep 0.05; done
}

# A first session's folder: its workspace holds what that session works on.
first_folder() {
  mkdir -p "$1/workspace"
  printf 'first session\n' >"$1/workspace/PXU_DATA.S19"
  cp "$1/workspace/PXU_DATA.S19" "$root/expected"
}

# $1 the build folder, $2 the port, $3 what stderr must say; the run must fail and leave the
# workspace as it was.
expect_refused() {
  local out=0
  PXU_BUILD_DIR="$1" PXU_NO_BUILD=1 PXU_RUN_PORT="$2" "$run" /PXU 2>"$root/stderr" || out=$?
  if [ "$out" -ne 1 ] || ! grep -qF -- "$3" "$root/stderr"; then
    echo "expected a refusal saying: $3; got exit $out and:" >&2
    cat "$root/stderr" >&2
    exit 1
  fi
  if [ "$(ls "$1/workspace")" != "PXU_DATA.S19" ] ||
     ! cmp -s "$1/workspace/PXU_DATA.S19" "$root/expected"; then
    echo "the workspace was changed:" >&2
    ls -l "$1/workspace" >&2
    exit 1
  fi
}

# A session that holds its folder, as scripts/run does while it runs.
port=$(free_port)
first_folder "$root/a"
hold "$root/a/run-session" "$port" 0
expect_refused "$root/a" "$port" \
  "the session of scripts/run process ${holders[-1]} (simulator on virtualcan port $port) holds $root/a/workspace"

# Two started at once: the first has its lock but not yet written its line, and the line
# of a session that ended long ago is still there.
port=$(free_port)
first_folder "$root/c"
echo "4242 $port" >"$root/c/run-session"
hold "$root/c/run-session" "$port" 0.5
expect_refused "$root/c" "$port" \
  "the session of scripts/run process ${holders[-1]} (simulator on virtualcan port $port) holds $root/c/workspace"

# A session whose scripts/run was killed while its tool goes on: the tool is named.
port=$(free_port)
first_folder "$root/d"
echo "999999999 $port" >"$root/d/run-session"
hold "$root/d/run-session" "" 0
expect_refused "$root/d" "$port" "process ${holders[-1]} ("

# Another folder's session on the same port, before its simulator listens there (still
# building, or started at the same moment): its simulator would join the other's bus.
port=$(free_port)
first_folder "$root/e"
[ -d /tmp/pxu-run-ports ] || mkdir -m 1777 /tmp/pxu-run-ports
hold "/tmp/pxu-run-ports/$port.lock" "$root/other-build" 0
expect_refused "$root/e" "$port" \
  "virtualcan port $port is held by the session of scripts/run process ${holders[-1]} (folder $root/other-build)"

# A program that listens on the port, in a folder of its own.
port=$(free_port)
python3 -c "import socket, time
s = socket.socket(); s.bind(('127.0.0.1', $port)); s.listen(); time.sleep(120)" &
holders+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
first_folder "$root/b"
expect_refused "$root/b" "$port" "virtualcan port $port is taken by process ${holders[-1]} ("
echo "A second session was refused, naming the holder each time, and changed nothing."
