#!/usr/bin/env bash
# 100 messages of ~10 KB text with a 100 KB attachment to aiosmtpd: mailDriver against curl's
# SMTP upload of the same bytes; prints wall times and ratios.
# Usage: smtp_vs_curl.sh <mailDriver> <state dir> <smtp address> [count]
set -euo pipefail
DRIVER=$1; D=$2; A=$3; N=${4:-100}
FX=$(cd "$(dirname "$0")/../../../tests/fixtures" && pwd)
"$FX/smtp/start.sh" "$D" "$A"
trap '"$FX/smtp/stop.sh" "$D"' EXIT

head -c 102400 /dev/urandom >"$D/attachment.bin"
BODY=$(for i in $(seq 140); do printf 'Line %03d of the message text, as an operator might type it.\\r\\n' "$i"; done)
ARGS=(SMTPHost="$A" from=desk@example.com Recipient=client@example.com Subject=Benchmark
      "Message=$(printf '%b' "$BODY")" Attachment="$D/attachment.bin")

# The bytes curl uploads: one message as the driver composed it, without the server's X- lines.
"$DRIVER" "${ARGS[@]}" Send | grep -q '^SendSuccesful$'
grep -v '^X-\(Peer\|MailFrom\|RcptTo\):' "$(ls "$D"/maildir/new/* | head -1)" \
  | sed 's/$/\r/' >"$D/message.eml"   # the maildir keeps LF; the wire has CR LF
echo "message: $(wc -c <"$D/message.eml") bytes"

now() { date +%s.%N; }
t0=$(now)
"$DRIVER" --repeat "$N" "${ARGS[@]}" Send | grep -c '^SendSuccesful$' | grep -qx "$N"
t1=$(now)
for _ in $(seq "$N"); do
  "$DRIVER" "${ARGS[@]}" Send | grep -q '^SendSuccesful$'
done
t2=$(now)
for _ in $(seq "$N"); do
  curl -sS --url "smtp://$A" --mail-from desk@example.com --mail-rcpt client@example.com -T "$D/message.eml"
done
t3=$(now)
awk -v n="$N" -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" 'BEGIN {
  one = b - a; each = c - b; cu = d - c;
  printf "%d messages: driver in one process %.2f s, driver a process each %.2f s, curl a process each %.2f s\n", n, one, each, cu;
  printf "ratio driver(one process)/curl %.2f, driver(process each)/curl %.2f\n", one / cu, each / cu }'
