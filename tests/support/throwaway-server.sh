# shellcheck shell=bash
# Shell functions shared by the throwaway-server scripts (test-server, galera-cluster): finding
# the MariaDB programs, checking and stopping a server by its recorded process id, free TCP
# ports, the scripts' own directories, and the test database every server holds. Sourced, not
# run; the sourcing script has `set -u` and may set MARKER before sourcing.

# The file that marks a directory as made by one of these scripts, so that only such a
# directory is ever removed whole.
: "${MARKER:=.veldrano-test-server}"

die() {
  echo "${0##*/}: $*" >&2
  exit 1
}

find_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
    if [ -x "/usr/sbin/$name" ]; then
      echo "/usr/sbin/$name"
      return 0
    fi
  done
  return 1
}

server_program() { find_program mariadbd mysqld || die "mariadbd not found"; }
client_program() { find_program mariadb mysql || die "mariadb client not found"; }
install_program() { find_program mariadb-install-db mysql_install_db || die "mariadb-install-db not found"; }

absolute_dir() {
  local dir=$1
  case $dir in
    /*) ;;
    *) dir=$PWD/$dir ;;
  esac
  # Drop trailing slashes so that the socket path and the process check agree.
  while [ "${dir%/}" != "$dir" ] && [ "$dir" != / ]; do dir=${dir%/}; done
  echo "$dir"
}

# Prints the process id recorded in PIDFILE when that process is running and has ARGUMENT as
# one of its command-line arguments (e.g. --datadir=...), so that a stale or reused id never
# names someone else's process.
recorded_pid() {
  local pidfile=$1 argument=$2 pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile" 2>/dev/null)
  case $pid in
    '' | *[!0-9]*) return 1 ;;
  esac
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -e "$argument" || return 1
  echo "$pid"
}

# Waits up to TENTHS tenths of a second for process PID to end; false if it still runs.
wait_for_exit() {
  local pid=$1 tenths=$2 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -ge "$tenths" ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
  return 0
}

# Stops server process PID: TERM, and KILL after TIMEOUT seconds.
stop_pid() {
  local pid=$1 timeout_s=$2
  kill -TERM "$pid" 2>/dev/null
  if ! wait_for_exit "$pid" $((timeout_s * 10)); then
    echo "${0##*/}: server $pid did not stop, killing it" >&2
    kill -KILL "$pid" 2>/dev/null
  fi
  # A killed process may linger as a zombie of a parent that is gone; wait briefly.
  wait_for_exit "$pid" 50
}

# Runs the client as the administrator on unix socket SOCKET, with the remaining arguments.
client_on_socket() {
  local socket=$1
  shift
  "$(client_program)" --no-defaults --socket="$socket" --user=root \
    --batch --skip-column-names "$@"
}

# Makes a fresh data directory DATADIR (with root@localhost without password, no test database)
# using TMPDIR; the installer's output goes to LOG. Run by root, the files belong to USER
# (default root), the account the server will run as.
install_data_dir() {
  local datadir=$1 tmpdir=$2 log=$3 user_option=()
  [ "$(id -u)" = 0 ] && user_option=(--user="${4:-root}")
  # A private tmpdir: a server starting up removes the temporary-table files it finds in its
  # tmpdir, also those of a concurrent installation.
  if ! "$(install_program)" --no-defaults --datadir="$datadir" --tmpdir="$tmpdir" \
    "${user_option[@]}" \
    --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
    --innodb-buffer-pool-size=16M --innodb-log-file-size=16M --innodb-use-native-aio=0 \
    >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    die "mariadb-install-db failed (see $log)"
  fi
}

# True when some socket on this machine uses local TCP port $1.
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  awk -v hex="$hex" 'FNR > 1 { split($2, local, ":"); if (local[2] == hex) found = 1 }
    END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# Prints a TCP port that nothing uses now and that is none of the ports given as arguments
# (chosen earlier, not yet bound). It is taken from below the range the kernel hands out to
# outgoing connections, so that no client socket takes it between this check and the bind.
free_port() {
  local port taken
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 12000))
    for taken in "$@"; do
      [ "$taken" = "$port" ] && continue 2
    done
    port_in_use "$port" || {
      echo "$port"
      return 0
    }
  done
  return 1
}

# Removes DIR, but only when it is ours (marker present) or empty.
remove_dir() {
  local dir=$1
  [ -e "$dir" ] || return 0
  if [ -f "$dir/$MARKER" ] || [ -z "$(ls -A "$dir" 2>/dev/null)" ]; then
    rm -rf "$dir"
  else
    die "$dir exists and was not made by ${0##*/}; not removing it"
  fi
}

# Creates DIR (after removing an earlier one of ours) with the marker, private to this user.
make_own_dir() {
  local dir=$1
  remove_dir "$dir"
  mkdir -p "$dir" || die "cannot create $dir"
  touch "$dir/$MARKER"
  # The server's process checks DIR itself; keep it private to this user.
  chmod 700 "$dir"
}

# The test database and the accounts on the local socket.
setup_sql() {
  cat <<'SQL'
CREATE DATABASE DEVAZOVI;
CREATE TABLE DEVAZOVI.items (
  id INT NOT NULL PRIMARY KEY,
  name VARCHAR(60) NOT NULL,
  status INT NOT NULL,
  note VARCHAR(200) NULL
) ENGINE = InnoDB;
INSERT INTO DEVAZOVI.items VALUES
  (1, 'Anna', 0, NULL),
  (2, 'Bruno', 0, 'Termin offen'),
  (3, 'Clara', 1, NULL),
  (4, 'Dario', 1, 'O''Brien'),
  (5, 'Emil', 2, NULL);
CREATE TABLE DEVAZOVI.counters (
  name VARCHAR(40) NOT NULL PRIMARY KEY,
  value BIGINT NOT NULL
) ENGINE = InnoDB;
INSERT INTO DEVAZOVI.counters VALUES ('runs', 0);
CREATE USER 'veldrano'@'localhost' IDENTIFIED BY 'veldrano-test';
GRANT ALL ON DEVAZOVI.* TO 'veldrano'@'localhost';
CREATE USER 'veldrano_ro'@'localhost' IDENTIFIED BY 'veldrano-test';
GRANT SELECT ON DEVAZOVI.* TO 'veldrano_ro'@'localhost';
SQL
}

# The account for clients over TCP: the servers resolve no host names, so a client from
# 127.0.0.1 matches only '...'@'127.0.0.1'.
tcp_setup_sql() {
  cat <<'SQL'
CREATE USER 'veldrano'@'127.0.0.1' IDENTIFIED BY 'veldrano-test';
GRANT ALL ON DEVAZOVI.* TO 'veldrano'@'127.0.0.1';
SQL
}
