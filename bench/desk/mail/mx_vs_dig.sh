#!/usr/bin/env bash
# MX look-ups of mailDriver against dig on the same dnsmasq, one whole process each; prints the ratio.
# Usage: mx_vs_dig.sh <mailDriver> <state dir> <dns address> [count]
set -euo pipefail
DRIVER=$1; D=$2; A=$3; N=${4:-200}
FX=$(cd "$(dirname "$0")/../../../tests/fixtures" && pwd)
"$FX/dns/start.sh" "$D" "$A"
trap '"$FX/dns/stop.sh" "$D"' EXIT

now() { date +%s.%N; }
t0=$(now)
for _ in $(seq "$N"); do
  "$DRIVER" --resolv "$D/resolv.conf" MXQuery prefs.test | grep -q '^Result: mx10.prefs.test$'
done
t1=$(now)
for _ in $(seq "$N"); do
  dig +time=1 +tries=1 @"$A" prefs.test MX +short | grep -q mx10
done
t2=$(now)
awk -v n="$N" -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  d = b - a; g = c - b;
  printf "MX look-ups, %d each: mailDriver %.3f s (%.2f ms each), dig %.3f s (%.2f ms each), ratio driver/dig %.2f\n",
         n, d, 1000 * d / n, g, 1000 * g / n, d / g }'
