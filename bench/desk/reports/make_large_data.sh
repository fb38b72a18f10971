#!/usr/bin/env bash
# Fills a server that holds the demo dump with three years of a busy service:
# 1,000 more clients (100 customers), 100,000 callers, 2,000,000 msnlogs rows,
# 500,000 globallogs rows (15,000 of them in the last full month, the month
# the log bench shows), 200,000 stored messages with one delivery each.
# Rows are made by the server from its sequence tables (INSERT ... SELECT),
# in date order, as the desks would have written them.
#   make_large_data.sh <host> <root password>
set -euo pipefail
host=$1 rootpw=$2
start=$(date +%s)
mariadb --host="$host" --port=3306 --user=root --password="$rootpw" --protocol=TCP <<'SQL'
SET SESSION sql_mode = '';
SET @today = CURDATE();
SET @benchMonth = DATE_FORMAT(@today - INTERVAL 1 MONTH, '%Y-%m-01');
SET @first = @benchMonth - INTERVAL 35 MONTH;
SET @days = DATEDIFF(@benchMonth, @first);
SET @benchDays = DATEDIFF(@benchMonth + INTERVAL 1 MONTH, @benchMonth);

USE ardena_client;
DELETE FROM customers WHERE ID BETWEEN 1001 AND 1100;
INSERT INTO customers (ID, DisplayName, CustomerNr)
  SELECT 1000 + seq, CONCAT('Customer ', LPAD(seq, 3, '0')), IF(seq % 10 = 0, '', CONCAT('K-', seq))
  FROM seq_1_to_100;
DELETE FROM msn_data WHERE MSN LIKE '09%';
INSERT INTO msn_data (MSN, CustomerID, CompanyName, StdLanguage)
  SELECT CONCAT('09', LPAD(seq, 8, '0')), IF(seq % 20 = 0, -1, 1001 + seq % 100),
         CONCAT('Company ', LPAD((seq * 7919) % 1000, 4, '0')), 0
  FROM seq_1_to_1000;
DELETE FROM msg_outbox WHERE MSN LIKE '09%';

USE ardena_master;
DELETE FROM msn WHERE MSN LIKE '09%';
INSERT INTO msn (MSN) SELECT CONCAT('09', LPAD(seq, 8, '0')) FROM seq_1_to_1000;

USE ardena_user;
DELETE FROM callers WHERE CallerNr LIKE '07%';
INSERT INTO callers (CallerNr, CallerPerson, CallerComp, CallerCity, TimesOfCalls)
  SELECT CONCAT('07', LPAD(seq, 9, '0')), CONCAT('Person ', seq), CONCAT('Firm ', seq % 5000), 'Berlin', 1 + seq % 9
  FROM seq_1_to_100000;

DELETE FROM msnlogs WHERE MSN LIKE '09%';
INSERT INTO msnlogs (MSN, LogDate, LogTime, Calls, eMail, SMS, Fax, Print, Duration, UserInitials, UserName, ComputerName)
  SELECT CONCAT('09', LPAD(1 + seq % 1000, 8, '0')),
         @first + INTERVAL FLOOR(seq * (@days + @benchDays) / 2000000) DAY,
         SEC_TO_TIME(28800 + seq % 36000),
         1, seq % 3 = 0, seq % 7 = 0, seq % 29 = 0, seq % 11 = 0, 20 + seq % 400,
         'OP', CONCAT('operator', seq % 12), CONCAT('DESK', seq % 12)
  FROM seq_0_to_1999999;

DELETE FROM globallogs WHERE MSN LIKE '09%';
INSERT INTO globallogs (LogDate, LogTime, LogEvent, LogLevel, MSN, CallerNr, UserName, UserInitials, ComputerName, Version)
  SELECT IF(seq < 485000, @first + INTERVAL FLOOR(seq * @days / 485000) DAY,
            @benchMonth + INTERVAL FLOOR((seq - 485000) * @benchDays / 15000) DAY),
         SEC_TO_TIME(28800 + seq % 36000),
         CONCAT('message sent to info@example.org (', seq, ')'), IF(seq % 20 = 0, 2, IF(seq % 5 < 2, 1, 0)),
         CONCAT('09', LPAD(1 + seq % 1000, 8, '0')), CONCAT('07', LPAD(seq % 100000, 9, '0')),
         CONCAT('operator', seq % 12), 'OP', CONCAT('DESK', seq % 12), '2.4.1'
  FROM seq_0_to_499999;

DELETE FROM msg_content WHERE MSN LIKE '09%';
INSERT INTO msg_content (MSN, CompName, ContentDate, ContentTime, CallerNr, CallerComp, CallerPerson, CallerCity,
                         LangID, YouveBeen, TheCaller, EmailOrTel, CallerInfos)
  SELECT CONCAT('09', LPAD(1 + seq % 1000, 8, '0')), CONCAT('Company ', seq % 1000),
         @first + INTERVAL FLOOR(seq * (@days + @benchDays) / 200000) DAY, SEC_TO_TIME(28800 + seq % 36000),
         CONCAT('07', LPAD(seq % 100000, 9, '0')), CONCAT('Firm ', seq % 5000), CONCAT('Person ', seq), 'Berlin',
         0, 'called', 'asks for a call back', CONCAT('07', LPAD(seq % 100000, 9, '0')),
         'Please call back between 10 and 12 o''clock; the order number is in the last mail.'
  FROM seq_0_to_199999;
INSERT INTO ardena_client.msg_outbox (MsgContentID, MSN, CompName, MsgDate, MsgTime, MessageType, Recipient,
                                      Subject, Text, DateToSend, TimeToSend, DateSent, TimeSent, MsgSent)
  SELECT ID, MSN, CompName, ContentDate, ContentTime, 0, 'office@example.org', 'Call from a client',
         CONCAT('Dear team,\r\n', CallerPerson, ' called. ', CallerInfos), ContentDate, ContentTime,
         ContentDate, ContentTime, 1
  FROM msg_content WHERE MSN LIKE '09%';
SQL
echo "large data made in $(( $(date +%s) - start )) s"
