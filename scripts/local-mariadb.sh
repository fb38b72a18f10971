#!/usr/bin/env bash
# Runs a private MariaDB server for one user: own data folder, own loopback address, port 3306.
#
#   local-mariadb.sh start|stop|status [--dir D] [--address A] [--root-password P] [--fresh]
#
# Defaults: data folder ${XDG_DATA_HOME:-~/.local/share}/ardena/mariadb, address
# 127.0.0.2. The first start installs the folder, drops the anonymous accounts
# and gives root a password for TCP logons: the one given, or a random one
# kept in <dir>/root-password (mode 0600). --fresh starts from a new folder.
# "start" does nothing when the server already answers. Nothing outside the
# folder is touched; no system service is used.
set -euo pipefail

cmd=${1:-}
[ $# -gt 0 ] && shift
dir=${XDG_DATA_HOME:-$HOME/.local/share}/ardena/mariadb
addr=127.0.0.2
rootpw=
fresh=
while [ $# -gt 0 ]; do
  case $1 in
    --dir) dir=$2; shift 2 ;;
    --address) addr=$2; shift 2 ;;
    --root-password) rootpw=$2; shift 2 ;;
    --fresh) fresh=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$dir"
chmod 0700 "$dir"
dir=$(cd "$dir" && pwd)

alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${s#Z}" = "$s" ]; }
server_pid() { [ -f "$dir/server.pid" ] && cat "$dir/server.pid"; }
stop_server() {
  local pid
  pid=$(server_pid) || return 0
  if kill -TERM "$pid" 2>/dev/null; then
    for _ in $(seq 600); do alive "$pid" || break; sleep 0.05; done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$dir/server.pid"
}
password() {
  if [ -n "$rootpw" ]; then printf '%s' "$rootpw"; else cat "$dir/root-password"; fi
}
# Only our own server counts: another one on the address (a server this
# folder lost track of, another tree's) would take the tests' statements
# while a pause or a stop reaches ours.
answers() {
  local datadir
  datadir=$(MYSQL_PWD=$(password) mariadb --no-defaults "-h$addr" -P3306 -uroot -N -B \
    -e 'SELECT @@datadir' 2>/dev/null) || return 1
  [ "$(realpath -m "$datadir")" = "$(realpath -m "$dir/data")" ]
}

# mariadbd refuses to run as root unless told to.
user=()
[ "$(id -u)" -ne 0 ] || user=(--user=root)
opts=(--skip-name-resolve --innodb-log-file-size=8M "--tmpdir=$dir")
if [ -n "$fresh" ]; then
  # Throw-away servers (tests) trade durability for speed.
  opts+=(--innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --innodb-flush-method=nosync
         --innodb-file-per-table=0)
fi

install_folder() {
  if [ -z "$rootpw" ]; then
    if [ ! -s "$dir/root-password" ]; then
      (umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=\n' >"$dir/root-password")
    fi
  fi
  # The password as SQL string literal: quotes and backslashes doubled.
  local pw
  pw=$(password | sed -e 's/\\/\\\\/g' -e "s/'/''/g")
  (umask 077; cat >"$dir/setup.sql" <<SQL
DELETE FROM mysql.global_priv WHERE User='';
FLUSH PRIVILEGES;
ALTER USER 'root'@'localhost' IDENTIFIED BY '$pw';
CREATE USER 'root'@'%' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
SQL
  )
  rm -rf "$dir/data"
  if ! mariadb-install-db --no-defaults "${user[@]}" "--datadir=$dir/data" --skip-test-db \
       "${opts[@]}" "--extra-file=$dir/setup.sql" >"$dir/install.log" 2>&1 </dev/null; then
    rm -f "$dir/setup.sql"
    rm -rf "$dir/data"
    cat "$dir/install.log" >&2
    exit 1
  fi
  rm -f "$dir/setup.sql"
}

case $cmd in
start)
  if [ -n "$fresh" ]; then
    stop_server
    rm -rf "$dir/data"
  elif pid=$(server_pid) && alive "$pid" && answers; then
    exit 0
  fi
  stop_server
  [ -d "$dir/data/mysql" ] || install_folder
  mariadbd --no-defaults "${user[@]}" "--datadir=$dir/data" "--bind-address=$addr" --port=3306 \
    "--socket=$dir/mysqld.sock" "--pid-file=$dir/mysqld.pid" "--log-error=$dir/error.log" \
    --skip-log-bin "${opts[@]}" </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/server.pid"
  # A loaded machine can take a minute and more to start InnoDB.
  end=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$end" ]; do
    answers && exit 0
    alive "$(server_pid)" || break
    sleep 0.1
  done
  echo "mariadbd did not come up on $addr:3306 (data folder $dir)" >&2
  tail -n 30 "$dir/error.log" >&2 || true
  stop_server
  exit 1
  ;;
stop)
  stop_server
  ;;
status)
  if pid=$(server_pid) && alive "$pid" && answers; then
    echo "running on $addr:3306 (data folder $dir)"
  else
    echo "not running (data folder $dir)"
    exit 3
  fi
  ;;
*)
  echo "usage: $0 start|stop|status [--dir D] [--address A] [--root-password P] [--fresh]" >&2
  exit 2
  ;;
esac
