-- Accounts of Ardena II and their rights; imported after the schema dump.
--
-- ardena_user: the shared account of every program. Its password is the
-- setting [ardena] SQLUserPass of every program (default kelb).
CREATE USER 'ardena_user'@'%' IDENTIFIED BY 'kelb';
GRANT SELECT ON `ardena\_master`.* TO 'ardena_user'@'%';
GRANT SELECT, INSERT, UPDATE, DELETE ON `ardena\_user`.* TO 'ardena_user'@'%';
GRANT SELECT ON `ardena\_client`.* TO 'ardena_user'@'%';
GRANT INSERT ON `ardena_client`.`msg_outbox` TO 'ardena_user'@'%';
-- Of a client's record the shared account may change the important information only.
GRANT UPDATE (`ImpInfo`) ON `ardena_client`.`msn_data` TO 'ardena_user'@'%';
--
-- ardena_master: its password is the master password (see README).
CREATE USER 'ardena_master'@'%' IDENTIFIED BY 'master';
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, CREATE TEMPORARY TABLES, LOCK TABLES ON `ardena\_master`.* TO 'ardena_master'@'%' WITH GRANT OPTION;
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, CREATE TEMPORARY TABLES, LOCK TABLES ON `ardena\_user`.* TO 'ardena_master'@'%' WITH GRANT OPTION;
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, CREATE TEMPORARY TABLES, LOCK TABLES ON `ardena\_client`.* TO 'ardena_master'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
