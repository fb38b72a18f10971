-- Ardena II database, empty: schema, settings row and the customer "<none>".
-- Read by the first-run set-up line by line: a statement ends with the line
-- whose last character is the semicolon; lines starting with two dashes are comments.
--
-- ardena_master: system configuration and templates
CREATE DATABASE `ardena_master` DEFAULT CHARACTER SET latin1;
USE `ardena_master`;
CREATE TABLE `settings` (
  `DBVersion` int(10) NOT NULL DEFAULT 0,
  `SMTPServer` varchar(255) NOT NULL DEFAULT '',
  `SMTPAuthentification` tinyint(1) NOT NULL DEFAULT 0,
  `SMTPAuthUser` varchar(255) NOT NULL DEFAULT '',
  `SMTPAuthPass` varchar(255) NOT NULL DEFAULT '',
  `MailCopy` varchar(255) NOT NULL DEFAULT '',
  `MailSender` varchar(255) NOT NULL DEFAULT '',
  `MailSenderName` varchar(255) NOT NULL DEFAULT '',
  `MailCharSet` varchar(50) NOT NULL DEFAULT '',
  `MailHeader` text NOT NULL DEFAULT '',
  `MailFooter` text NOT NULL DEFAULT '',
  `AskBeforeCancel` tinyint(1) NOT NULL DEFAULT 0,
  `AskBeforeChange` tinyint(1) NOT NULL DEFAULT 0,
  `TransparentIncomingWindow` tinyint(1) NOT NULL DEFAULT 0,
  `SubtitleCallAnsweredBy` tinyint(1) NOT NULL DEFAULT 0,
  `SubtitleBlacklistedMSN` tinyint(1) NOT NULL DEFAULT 0,
  `CloseWinAfterRingStops` tinyint(1) NOT NULL DEFAULT 0,
  `TAPIServer` varchar(255) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `languages` (
  `LangID` int(11) NOT NULL AUTO_INCREMENT,
  `LangName` varchar(50) NOT NULL DEFAULT '',
  `LangShort` varchar(10) NOT NULL DEFAULT '',
  `YouveBeen` varchar(50) NOT NULL DEFAULT '',
  `TheCaller` varchar(50) NOT NULL DEFAULT '',
  PRIMARY KEY (`LangID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `message` (
  `LangID` int(11) NOT NULL DEFAULT 0,
  `MessageType` int(11) NOT NULL DEFAULT 0,
  `Recipient` varchar(500) NOT NULL DEFAULT '',
  `Subject` varchar(1000) NOT NULL DEFAULT '',
  `Text` text NOT NULL DEFAULT '',
  KEY `LangType` (`LangID`,`MessageType`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `selection_youvebeen` (
  `LangID` int(11) NOT NULL DEFAULT 0,
  `EntryID` int(11) NOT NULL DEFAULT 0,
  `TextDisplay` varchar(100) NOT NULL DEFAULT '',
  `TextShort` varchar(100) NOT NULL DEFAULT '',
  `TextLong` varchar(500) NOT NULL DEFAULT '',
  KEY `LangEntry` (`LangID`,`EntryID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `selection_thecaller` (
  `LangID` int(11) NOT NULL DEFAULT 0,
  `EntryID` int(11) NOT NULL DEFAULT 0,
  `TextDisplay` varchar(100) NOT NULL DEFAULT '',
  `TextShort` varchar(100) NOT NULL DEFAULT '',
  `TextLong` varchar(500) NOT NULL DEFAULT '',
  KEY `LangEntry` (`LangID`,`EntryID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msn` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  KEY `MSN` (`MSN`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msn_blacklist` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  KEY `MSN` (`MSN`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
--
-- ardena_user: logs and call data
CREATE DATABASE `ardena_user` DEFAULT CHARACTER SET latin1;
USE `ardena_user`;
CREATE TABLE `globallogs` (
  `LogDate` date NOT NULL DEFAULT '0000-00-00',
  `LogTime` time NOT NULL DEFAULT '00:00:00',
  `LogEvent` varchar(2000) NOT NULL DEFAULT '',
  `LogLevel` smallint(6) NOT NULL DEFAULT 0,
  `MSN` varchar(30) NOT NULL DEFAULT '',
  `CallerNr` varchar(30) NOT NULL DEFAULT '',
  `UserName` varchar(50) NOT NULL DEFAULT '',
  `UserInitials` varchar(50) NOT NULL DEFAULT '',
  `ComputerName` varchar(50) NOT NULL DEFAULT '',
  `Version` varchar(20) NOT NULL DEFAULT '',
  KEY `LogDate` (`LogDate`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msnlogs` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  `LogDate` date NOT NULL DEFAULT '0000-00-00',
  `LogTime` time NOT NULL DEFAULT '00:00:00',
  `Calls` int(11) NOT NULL DEFAULT 0,
  `eMail` int(11) NOT NULL DEFAULT 0,
  `SMS` int(11) NOT NULL DEFAULT 0,
  `Fax` int(11) NOT NULL DEFAULT 0,
  `Print` int(11) NOT NULL DEFAULT 0,
  `Duration` int(11) NOT NULL DEFAULT 0,
  `UserInitials` varchar(50) NOT NULL DEFAULT '',
  `UserName` varchar(50) NOT NULL DEFAULT '',
  `ComputerName` varchar(50) NOT NULL DEFAULT '',
  KEY `MSNDate` (`MSN`,`LogDate`),
  KEY `MSNDateSums` (`MSN`,`LogDate`,`Calls`,`eMail`,`SMS`,`Fax`,`Print`,`Duration`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `activecalls` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  `CallerNr` varchar(30) NOT NULL DEFAULT '',
  `inc` tinyint(1) NOT NULL DEFAULT 0,
  `con` tinyint(1) NOT NULL DEFAULT 0,
  `UserInitials` varchar(50) NOT NULL DEFAULT '',
  `UserName` varchar(50) NOT NULL DEFAULT '',
  `ComputerName` varchar(50) NOT NULL DEFAULT '',
  KEY `MSNCaller` (`MSN`,`CallerNr`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `callers` (
  `CallerNr` varchar(30) NOT NULL DEFAULT '',
  `CallerPerson` varchar(50) NOT NULL DEFAULT '',
  `CallerComp` varchar(50) NOT NULL DEFAULT '',
  `CallerCity` varchar(50) NOT NULL DEFAULT '',
  `TimesOfCalls` int(11) NOT NULL DEFAULT 0,
  KEY `CallerNr` (`CallerNr`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msg_content` (
  `ID` int(11) NOT NULL auto_increment,
  `MSN` varchar(30) NOT NULL default '',
  `CompName` varchar(50) NOT NULL default '',
  `ContentDate` date NOT NULL default '0000-00-00',
  `ContentTime` time NOT NULL default '00:00:00',
  `CallerNr` varchar(30) NOT NULL default '',
  `CallerComp` varchar(50) NOT NULL default '',
  `CallerPerson` varchar(50) NOT NULL default '',
  `CallerCity` varchar(50) NOT NULL default '',
  `LangID` int(11) NOT NULL default '0',
  `YouveBeen` varchar(50) NOT NULL default '',
  `TheCaller` varchar(50) NOT NULL default '',
  `EmailOrTel` varchar(30) NOT NULL default '',
  `CallerInfos` varchar(500) NOT NULL default '',
  PRIMARY KEY  (`ID`),
  KEY `MSNDate` (`MSN`,`ContentDate`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
--
-- ardena_client: clients per MSN, customers, delivered messages
CREATE DATABASE `ardena_client` DEFAULT CHARACTER SET latin1;
USE `ardena_client`;
CREATE TABLE `msn_data` (
  `ID` int NOT NULL AUTO_INCREMENT,
  `MSN` varchar(30) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '',
  `CustomerID` int(11) NOT NULL DEFAULT 0,
  `CompanyName` varchar(255) NOT NULL DEFAULT '',
  `GreetingMsg` text NOT NULL DEFAULT '',
  `ImpInfo` varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '',
  `Info` varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '',
  `StdLanguage` int(11) NOT NULL DEFAULT 0,
  `StdYouveBeen` int(11) NOT NULL DEFAULT -1,
  `StdTheCaller` int(11) NOT NULL DEFAULT -1,
  `StdCallerInfos` varchar(2000) CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL DEFAULT '',
  PRIMARY KEY (`ID`),
  KEY `MSN` (`MSN`),
  KEY `CustomerID` (`CustomerID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msn_address` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  `MessageType` int(11) NOT NULL DEFAULT 0,
  `Address` varchar(500) NOT NULL DEFAULT '',
  `Name` varchar(500) NOT NULL DEFAULT '',
  `Selected` tinyint(1) NOT NULL DEFAULT 0,
  KEY `MSN` (`MSN`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msn_button` (
  `MSN` varchar(30) NOT NULL DEFAULT '',
  `ButtonNr` int(11) NOT NULL DEFAULT 0,
  `ButtonCaption` varchar(50) NOT NULL DEFAULT '',
  `ButtonAction` int(11) NOT NULL DEFAULT 0,
  `ButtonLink` varchar(500) NOT NULL DEFAULT '',
  `ButtonParameters` varchar(500) NOT NULL DEFAULT '',
  `ButtonDirectory` varchar(500) NOT NULL DEFAULT '',
  KEY `MSNButton` (`MSN`,`ButtonNr`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `msg_outbox` (
  `ID` int(11) NOT NULL auto_increment,
  `MsgContentID` int(11) NOT NULL default '0',
  `MSN` varchar(30) NOT NULL,
  `CompName` varchar(50) NOT NULL default '',
  `MsgDate` date NOT NULL default '0000-00-00',
  `MsgTime` time NOT NULL default '00:00:00',
  `LangID` int(11) NOT NULL default '0',
  `MessageType` int(11) NOT NULL default '0',
  `Recipient` varchar(500) NOT NULL default '',
  `RecipientDisplayName` varchar(500) NOT NULL default '',
  `Subject` varchar(1000) NOT NULL default '',
  `Text` varchar(15000) NOT NULL default '',
  `DateToSend` date NOT NULL default '0000-00-00',
  `TimeToSend` time NOT NULL default '00:00:00',
  `DateSent` date NOT NULL default '0000-00-00',
  `TimeSent` time NOT NULL default '00:00:00',
  `MsgSent` tinyint(1) NOT NULL default '0',
  `MsgRead` tinyint(1) NOT NULL default '0',
  `MsgNote` varchar(15000) NOT NULL default '',
  PRIMARY KEY  (`ID`),
  KEY `MsgContentID` (`MsgContentID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE `customers` (
  `ID`  integer NOT NULL AUTO_INCREMENT ,
  `DisplayName`  varchar(50) NOT NULL DEFAULT '' ,
  `CustomerNr`  varchar(50) NOT NULL DEFAULT '' ,
  `Login`  varchar(50) NOT NULL DEFAULT '' ,
  `Password`  varchar(50) NOT NULL DEFAULT '' ,
  `Enabled`  tinyint(1) NOT NULL DEFAULT 0 ,
  `CustomerModule`  tinyint(1) NOT NULL DEFAULT 0 ,
  `Chat`  tinyint(1) NOT NULL DEFAULT 0 ,
  `Address`  varchar(50) NOT NULL DEFAULT '' ,
  `Tel`  varchar(50) NOT NULL DEFAULT '' ,
  `EMail`  varchar(50) NOT NULL DEFAULT '' ,
  `Notes`  varchar(500) NOT NULL DEFAULT '' ,
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
--
-- The one settings row, as upgrade 2241 leaves it.
USE `ardena_master`;
INSERT INTO `settings` (`DBVersion`, `MailCharSet`, `AskBeforeCancel`, `CloseWinAfterRingStops`) SELECT 2241, 'ISO-8859-1', 1, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `settings`);
--
-- The customer of MSNs without one.
USE `ardena_client`;
INSERT INTO `customers` (`ID`, `DisplayName`) VALUES (-1, '<none>');
