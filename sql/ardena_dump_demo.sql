-- Ardena II database with demonstration data.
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
-- Demonstration data: five clients of a small answering service.
USE `ardena_master`;
INSERT INTO `settings` (`DBVersion`, `SMTPServer`, `SMTPAuthentification`, `SMTPAuthUser`, `SMTPAuthPass`, `MailCopy`, `MailSender`, `MailSenderName`, `MailCharSet`, `MailHeader`, `MailFooter`, `AskBeforeCancel`, `AskBeforeChange`, `TransparentIncomingWindow`, `SubtitleCallAnsweredBy`, `SubtitleBlacklistedMSN`, `CloseWinAfterRingStops`, `TAPIServer`) SELECT 2241, 'mail.example.org', 0, '', '', 'archive@example.org', 'desk@example.org', 'Ardena answering service', 'ISO-8859-1', 'Telephone message taken by $UserName$ ($UserInitials$)\r\n', '\r\n-- \r\nArdena answering service - Example Street 1 - 12345 Example Town\r\nThis message was taken on %CurrentDate% at %CurrentTime%.', 1, 0, 1, 1, 1, 1, '' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `settings`);
INSERT INTO `languages` (`LangID`, `LangName`, `LangShort`, `YouveBeen`, `TheCaller`) VALUES
  (1, 'English', 'EN', 'You''ve been...', 'The caller...'),
  (2, 'Deutsch', 'DE', 'Sie wurden...', 'Der Anrufer...');
--
-- Templates: 0 E-Mail, 1 SMS, 2 Fax, 3 Print.
INSERT INTO `message` (`LangID`, `MessageType`, `Recipient`, `Subject`, `Text`) VALUES
  (1, 0, '%RecipientAddress%', 'Call for %CompanyName% from %CallerPerson%<| (%CallerCompany%)|>', '%Header%\r\nDear %RecipientName%,\r\n\r\n$YouveBeenLong$ by %CallerPerson%<| of %CallerCompany%|><| from %CallerCity%|>.\r\n<|Phone: %CallerPhoneNr%\r\n|>$TheCallerLong$.\r\n<|Reply to: %EmailOrTel%\r\n|><|Note: %MoreInfos%\r\n|>\r\nKind regards\r\n%UserName% (%UserInitials%)\r\n%Footer%'),
  (1, 1, '$RecipientAddress$@sms.example.net', '%CompanyName%', '$YouveBeenShort$: %CallerPerson%<| (%CallerCompany%)|><| tel %CallerPhoneNr%|> - $TheCallerShort$ - %UserInitials% %CurrentTime%'),
  (1, 2, '$RecipientAddress$@fax.example.net', 'Telephone message for %RecipientName%', 'TELEPHONE MESSAGE\r\nFor: %RecipientName%, %CompanyName%\r\nDate: %CurrentDate% %CurrentTime%\r\n\r\n$YouveBeenLong$ by %CallerPerson%<|, %CallerCompany%|><|, %CallerCity%|>.\r\n<|Phone: $CallerPhoneNr$\r\n|>$TheCallerLong$.\r\n<|Note: %MoreInfos%\r\n|>\r\nTaken by %UserName%'),
  (1, 3, '', '', 'Telephone message for %CompanyName%\r\n%CurrentDate% %CurrentTime%\r\n\r\nCaller: %CallerPerson%<| (%CallerCompany%)|><|, %CallerCity%|>\r\n<|Phone: %CallerPhoneNr%\r\n|><|E-mail or phone: %EmailOrTel%\r\n|>$YouveBeenLong$ - $TheCallerLong$\r\n<|%MoreInfos%\r\n|>\r\nTaken by %UserName% (%UserInitials%)'),
  (2, 0, '%RecipientAddress%', 'Anruf für %CompanyName% von %CallerPerson%<| (%CallerCompany%)|>', '%Header%\r\nHallo %RecipientName%,\r\n\r\n$YouveBeenLong$ von %CallerPerson%<| (%CallerCompany%)|><| aus %CallerCity%|>.\r\n<|Telefon: %CallerPhoneNr%\r\n|>$TheCallerLong$.\r\n<|Antwort an: %EmailOrTel%\r\n|><|Notiz: %MoreInfos%\r\n|>\r\nMit freundlichen Grüßen\r\n%UserName% (%UserInitials%)\r\n%Footer%'),
  (2, 1, '$RecipientAddress$@sms.example.net', '%CompanyName%', '$YouveBeenShort$: %CallerPerson%<| (%CallerCompany%)|><| Tel. %CallerPhoneNr%|> - $TheCallerShort$ - %UserInitials% %CurrentTime%'),
  (2, 2, '$RecipientAddress$@fax.example.net', 'Telefonnotiz für %RecipientName%', 'TELEFONNOTIZ\r\nFür: %RecipientName%, %CompanyName%\r\nDatum: %CurrentDate% %CurrentTime%\r\n\r\n$YouveBeenLong$ von %CallerPerson%<|, %CallerCompany%|><|, %CallerCity%|>.\r\n<|Telefon: $CallerPhoneNr$\r\n|>$TheCallerLong$.\r\n<|Notiz: %MoreInfos%\r\n|>\r\nAufgenommen von %UserName%'),
  (2, 3, '', '', 'Telefonnotiz für %CompanyName%\r\n%CurrentDate% %CurrentTime%\r\n\r\nAnrufer: %CallerPerson%<| (%CallerCompany%)|><|, %CallerCity%|>\r\n<|Telefon: %CallerPhoneNr%\r\n|><|E-Mail oder Telefon: %EmailOrTel%\r\n|>$YouveBeenLong$ - $TheCallerLong$\r\n<|%MoreInfos%\r\n|>\r\nAufgenommen von %UserName% (%UserInitials%)');
--
-- The two selection lists per language, in list order.
INSERT INTO `selection_youvebeen` (`LangID`, `EntryID`, `TextDisplay`, `TextShort`, `TextLong`) VALUES
  (1, 0, 'called', 'Call', 'You have been called'),
  (1, 1, 'asked to call back', 'Call back', 'You have been asked to call back'),
  (1, 2, 'visited', 'Visit', 'You have been visited'),
  (1, 3, 'sent a parcel', 'Parcel', 'A parcel has been delivered for you'),
  (2, 0, 'angerufen', 'Anruf', 'Sie wurden angerufen'),
  (2, 1, 'um Rückruf gebeten', 'Rückruf', 'Sie wurden um Rückruf gebeten'),
  (2, 2, 'besucht', 'Besuch', 'Sie wurden besucht');
INSERT INTO `selection_thecaller` (`LangID`, `EntryID`, `TextDisplay`, `TextShort`, `TextLong`) VALUES
  (1, 0, 'will call again', 'calls again', 'The caller will call again'),
  (1, 1, 'asks for a call back', 'call back', 'The caller asks you to call back'),
  (1, 2, 'urgent', 'URGENT', 'The caller asks you to call back urgently'),
  (1, 3, 'left no message', 'no message', 'The caller left no message'),
  (2, 0, 'ruft wieder an', 'ruft wieder an', 'Der Anrufer ruft wieder an'),
  (2, 1, 'bittet um Rückruf', 'Rückruf', 'Der Anrufer bittet um Ihren Rückruf'),
  (2, 2, 'dringend', 'DRINGEND', 'Der Anrufer bittet dringend um Rückruf');
INSERT INTO `msn` (`MSN`) VALUES ('0301234501'), ('0301234502'), ('0301234503'), ('0401234504'), ('0891234505');
INSERT INTO `msn_blacklist` (`MSN`) VALUES ('0301234599');
--
USE `ardena_user`;
INSERT INTO `callers` (`CallerNr`, `CallerPerson`, `CallerComp`, `CallerCity`, `TimesOfCalls`) VALUES
  ('0307654321', 'Ann Lee', 'Lee Consulting', 'Berlin', 3),
  ('01701234567', 'Peter Müller', '', 'München', 1);
--
USE `ardena_client`;
INSERT INTO `customers` (`ID`, `DisplayName`, `CustomerNr`, `Address`, `Tel`, `EMail`, `Notes`) VALUES
  (-1, '<none>', '', '', '', '', ''),
  (1, 'Baker & Sons', 'C-1001', 'Mill Lane 4, Example Town', '030 1234500', 'office@bakerandsons.example.org', 'Plumbing; emergency service at weekends'),
  (2, 'Dr. Anna Schmidt', 'C-1002', 'Hauptstraße 12, Beispielstadt', '030 1234510', 'praxis@schmidt.example.net', 'Two lines: practice and emergency'),
  (3, 'Greenfield IT', 'C-1003', 'Park Road 9, Example Town', '089 1234500', 'support@greenfield.example.org', '');
INSERT INTO `msn_data` (`ID`, `MSN`, `CustomerID`, `CompanyName`, `GreetingMsg`, `ImpInfo`, `Info`, `StdLanguage`, `StdYouveBeen`, `StdTheCaller`, `StdCallerInfos`) VALUES
  (1, '0301234501', 1, 'Baker & Sons Plumbing', '$S28Baker & Sons Plumbing, good morning, my name is ... How can I help you?', 'Burst pipes and flooding: always take the full address!', 'Office hours Monday to Friday 8:00-17:00.\r\nMr Baker is on holiday until the 3rd; Tom Baker stands in for him.', 1, 0, 1, ''),
  (2, '0301234502', 2, 'Praxis Dr. Anna Schmidt', 'Praxis Dr. Schmidt, guten Tag, was kann ich für Sie tun?', '', 'Sprechzeiten: Mo, Di, Do 8-12 und 14-18 Uhr, Mi und Fr 8-13 Uhr.\r\nTermine nur nach Vereinbarung.', 2, 1, 1, 'Patient seit: '),
  (3, '0301234503', 2, 'Praxis Dr. Anna Schmidt - Notdienst', '$S36Zahnärztlicher Notdienst Dr. Schmidt', 'Schmerzpatienten sofort an Dr. Schmidt per SMS!', 'Notdienst am Wochenende 9-12 Uhr.', 2, 0, 2, ''),
  (4, '0401234504', -1, 'Northwind Legal LLP', 'Northwind Legal, good afternoon.', '', 'Never give out the lawyers'' mobile numbers.\r\nNew clients: ask for the subject matter.', 1, -1, -1, 'Case number: '),
  (5, '0891234505', 3, 'Greenfield IT Services', '$S20Greenfield IT Services, service desk, how can I help?', 'Server down: call the standby number (button 5).', 'Contract customers have a customer number starting with G-.', 1, 0, 0, 'Customer number: ');
--
-- Recipients: 0 E-Mail, 1 SMS, 2 Fax (any number each), 3 Print (one row).
INSERT INTO `msn_address` (`MSN`, `MessageType`, `Address`, `Name`, `Selected`) VALUES
  ('0301234501', 0, 'office@bakerandsons.example.org', 'Office', 1),
  ('0301234501', 0, 'tom.baker@bakerandsons.example.org', 'Tom Baker', 0),
  ('0301234501', 1, '491701112233', 'Tom Baker (mobile)', 0),
  ('0301234501', 2, '49301234509', 'Office fax', 0),
  ('0301234501', 3, '', '', 0),
  ('0301234502', 0, 'praxis@schmidt.example.net', 'Praxis', 1),
  ('0301234502', 2, '49301234519', 'Praxis-Fax', 0),
  ('0301234502', 3, '', '', 1),
  ('0301234503', 0, 'notdienst@schmidt.example.net', 'Notdienst', 1),
  ('0301234503', 1, '491702223344', 'Dr. Schmidt (mobil)', 1),
  ('0301234503', 3, '', '', 0),
  ('0401234504', 0, 'reception@northwind.example.org', 'Reception', 1),
  ('0401234504', 0, 'j.hart@northwind.example.org', 'Jane Hart', 0),
  ('0401234504', 2, '49401234590', 'Fax', 0),
  ('0401234504', 3, '', '', 0),
  ('0891234505', 0, 'servicedesk@greenfield.example.net', 'Service desk', 1),
  ('0891234505', 1, '491703334455', 'Standby engineer', 1),
  ('0891234505', 3, '', '', 0);
--
-- Extended buttons: 0 none, 1 open or execute, 2 print, 3 explore, 4 call.
INSERT INTO `msn_button` (`MSN`, `ButtonNr`, `ButtonCaption`, `ButtonAction`, `ButtonLink`, `ButtonParameters`, `ButtonDirectory`) VALUES
  ('0301234501', 0, 'Web site', 1, 'https://www.example.org/', '', ''),
  ('0301234501', 1, 'Price list', 2, '/usr/share/doc/ardena/pricelist.txt', '', ''),
  ('0301234501', 2, 'Call Tom', 4, '01701112233', '', ''),
  ('0301234502', 0, 'Termine', 1, 'https://termine.example.net/schmidt', '', ''),
  ('0301234502', 1, 'Unterlagen', 3, '/tmp', '', ''),
  ('0301234503', 0, 'Dr. Schmidt anrufen', 4, '01702223344', '', ''),
  ('0401234504', 0, 'Conflict check', 0, '', '', ''),
  ('0401234504', 1, 'Case files', 3, '/tmp', '', ''),
  ('0891234505', 0, 'Status page', 1, 'https://status.example.org/', '', ''),
  ('0891234505', 1, 'Open ticket tool', 1, 'xdg-open', 'https://tickets.example.org/new', '/tmp'),
  ('0891234505', 4, 'Standby', 4, '01703334455', '', '');
