#!/usr/bin/env bash
# Installs what is needed, builds, starts a private MariaDB with the demo data
# when the settings file names no database server, then starts the call desk.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ARDENA_BUILD_DIR:-$top/build}
# The private server's address (another one lets two such servers run side by side).
private_host=${ARDENA_PRIVATE_DB_HOST:-127.0.0.2}
export LC_ALL=C

"$top/scripts/install-packages.sh"
"$top/scripts/build.sh"

# The settings file, as the programs find it.
if [ -n "${APPDATA:-}" ]; then
  ini=$APPDATA/Ardena\ II/ardena.ini
else
  ini=${XDG_CONFIG_HOME:-$HOME/.config}/Ardena\ II/ardena.ini
fi

# ini_get <section> <key>: the value, or exit status 1 when the key is missing.
# Private-profile rules: names without regard to case, first section wins,
# lines starting with ";" are comments, blanks around names and values go.
ini_get() {
  [ -f "$ini" ] || return 1
  awk -v sec="$1" -v key="$2" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    { sub(/\r$/, "") }
    /^[ \t]*\[.*\][ \t]*$/ { t = trim($0); name = tolower(trim(substr(t, 2, length(t) - 2)))
                             if (insec) done = 1; insec = (!done && name == tolower(sec)); next }
    insec && !/^[ \t]*;/ && index($0, "=") {
      eq = index($0, "=")
      if (tolower(trim(substr($0, 1, eq - 1))) == tolower(key)) { print trim(substr($0, eq + 1)); found = 1; exit }
    }
    END { exit !found }' "$ini"
}

# ini_set <section> <key> <value>: writes the key (CR LF lines, other lines
# kept), creating the folder 0700 and the file 0600.
ini_set() {
  local folder tmp
  folder=$(dirname "$ini")
  [ -d "$folder" ] || mkdir -p -m 0700 "$folder"
  tmp=$(mktemp "$folder/.ardena.ini.XXXXXX")
  chmod 0600 "$tmp"
  { [ -f "$ini" ] && cat "$ini"; true; } | awk -v sec="$1" -v key="$2" -v val="$3" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    { sub(/\r$/, ""); line[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        t = trim(line[i])
        if (t ~ /^\[.*\]$/) {
          if (insec) done = 1
          insec = (!done && tolower(trim(substr(t, 2, length(t) - 2))) == tolower(sec))
          if (insec) { hassec = 1; last = i }
          continue
        }
        if (!insec) continue
        if (t != "") last = i
        eq = index(line[i], "=")
        if (!set && t !~ /^;/ && eq && tolower(trim(substr(line[i], 1, eq - 1))) == tolower(key)) {
          line[i] = key "=" val; set = 1
        }
      }
      for (i = 1; i <= n; i++) {
        printf "%s\r\n", line[i]
        if (!set && hassec && i == last) { printf "%s=%s\r\n", key, val; set = 1 }
      }
      if (!set) {
        if (n > 0 && trim(line[n]) != "") printf "\r\n"
        printf "[%s]\r\n%s=%s\r\n", sec, key, val
      }
    }' >"$tmp"
  mv -f "$tmp" "$ini"
}

start_private_server() {
  local data=${XDG_DATA_HOME:-$HOME/.local/share}/ardena/mariadb
  "$top/scripts/local-mariadb.sh" start --dir "$data" --address "$private_host"
  if [ ! -f "$data/demo-imported" ]; then
    echo "Importing the demo data into the private MariaDB ..."
    local f
    for f in ardena_dump_demo.sql ardena_users.sql; do
      MYSQL_PWD=$(cat "$data/root-password") mariadb --no-defaults "-h$private_host" -P3306 -uroot \
        <"$top/sql/$f"
    done
    touch "$data/demo-imported"
  fi
  echo "Private MariaDB on $private_host:3306, data folder $data"
  echo "  (stop it with: scripts/local-mariadb.sh stop)"
}

host=$(ini_get ardena SQLServer || true)
if [ -z "$host" ]; then
  start_private_server
  ini_set ardena SQLServer "$private_host"
  echo "SQLServer=$private_host written to $ini"
elif [ "$host" = "$private_host" ]; then
  start_private_server
else
  echo "Database server from $ini: $host"
fi

if [ -x "$build/bin/ardena" ]; then
  exec "$build/bin/ardena"
fi
echo "The call desk ($build/bin/ardena) is not built yet: nothing to start."
exit 0
