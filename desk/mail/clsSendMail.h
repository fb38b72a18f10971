// The SMTP mail sender: properties, validation, stored settings, look-ups and the dialogue.
#pragma once

#include "desk/mail/ErrorList.h"
#include "desk/mail/ReplyReader.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace mail {
class MailSocket;
}

// Send checks the sender, the recipients and their count, connects when the socket is not
// connected yet, then sends MAIL FROM, one RCPT TO per To, Cc and Bcc address, DATA, the message
// through SocketSink and the final ".". Each step waits on a flag that dispatchReply sets, and
// every failed Send ends in one SendFailed.
class clsSendMail : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CharSet READ CharSet WRITE setCharSet)
    Q_PROPERTY(bool AsHTML READ AsHTML WRITE setAsHTML)
    Q_PROPERTY(QString Attachment READ Attachment WRITE setAttachment)
    Q_PROPERTY(QString BccRecipient READ BccRecipient WRITE setBccRecipient)
    Q_PROPERTY(QString CcDisplayName READ CcDisplayName WRITE setCcDisplayName)
    Q_PROPERTY(QString CcRecipient READ CcRecipient WRITE setCcRecipient)
    Q_PROPERTY(int ConnectRetry READ ConnectRetry WRITE setConnectRetry)
    Q_PROPERTY(int ConnectTimeout READ ConnectTimeout WRITE setConnectTimeout)
    Q_PROPERTY(QString ContentBase READ ContentBase WRITE setContentBase)
    Q_PROPERTY(QString Delimiter READ Delimiter WRITE setDelimiter)
    Q_PROPERTY(int EmailAddressValidation READ EmailAddressValidation WRITE setEmailAddressValidation)
    Q_PROPERTY(int EncodeType READ EncodeType WRITE setEncodeType)
    Q_PROPERTY(QString from READ from WRITE setFrom)
    Q_PROPERTY(QString FromDisplayName READ FromDisplayName WRITE setFromDisplayName)
    Q_PROPERTY(int MaxRecipients READ MaxRecipients WRITE setMaxRecipients)
    Q_PROPERTY(QString Message READ Message WRITE setMessage)
    Q_PROPERTY(int MessageTimeout READ MessageTimeout WRITE setMessageTimeout)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(bool PersistentSettings READ PersistentSettings WRITE setPersistentSettings)
    Q_PROPERTY(int Priority READ Priority WRITE setPriority)
    Q_PROPERTY(bool Receipt READ Receipt WRITE setReceipt)
    Q_PROPERTY(QString Recipient READ Recipient WRITE setRecipient)
    Q_PROPERTY(QString RecipientDisplayName READ RecipientDisplayName WRITE setRecipientDisplayName)
    Q_PROPERTY(QString ReplyToAddress READ ReplyToAddress WRITE setReplyToAddress)
    Q_PROPERTY(QString POP3Host READ POP3Host WRITE setPOP3Host)
    Q_PROPERTY(QString SMTPHost READ SMTPHost WRITE setSMTPHost)
    Q_PROPERTY(int SMTPHostValidation READ SMTPHostValidation WRITE setSMTPHostValidation)
    Q_PROPERTY(int SMTPPort READ SMTPPort WRITE setSMTPPort)
    Q_PROPERTY(QString Subject READ Subject WRITE setSubject)
    Q_PROPERTY(bool UseAuthentication READ UseAuthentication WRITE setUseAuthentication)
    Q_PROPERTY(bool UsePopAuthentication READ UsePopAuthentication WRITE setUsePopAuthentication)
    Q_PROPERTY(QString Username READ Username WRITE setUsername)

public:
    explicit clsSendMail(QObject *parent = nullptr);
    ~clsSendMail() override;

    QString CharSet() const { return m_CharSet; }
    void setCharSet(const QString &NewCharSet);
    bool AsHTML() const { return m_AsHTML; }
    void setAsHTML(bool NewValue) { m_AsHTML = NewValue; }
    QString Attachment() const { return AttachmentPaths.join(m_Delimiter); }
    void setAttachment(const QString &NewValue);
    QString BccRecipient() const { return BccList.join(m_Delimiter); }
    void setBccRecipient(const QString &NewValue);
    QString CcDisplayName() const { return CcNames.join(m_Delimiter); }
    void setCcDisplayName(const QString &NewValue);
    QString CcRecipient() const { return CcList.join(m_Delimiter); }
    void setCcRecipient(const QString &NewValue);
    int ConnectRetry() const { return m_ConnectRetry; }
    void setConnectRetry(int NewValue);
    int ConnectTimeout() const { return m_ConnectTimeout; }
    void setConnectTimeout(int NewValue);
    QString ContentBase() const { return m_ContentBase; }
    void setContentBase(const QString &NewValue);
    QString Delimiter() const { return m_Delimiter; }
    // Only the first character is kept, and the list getters join with it: "ab" becomes "a", and
    // an empty text makes the joined items run together.
    void setDelimiter(const QString &NewValue) { m_Delimiter = NewValue.left(1); }
    int EmailAddressValidation() const { return m_EmailAddressValidation; }
    void setEmailAddressValidation(int NewValue);
    int EncodeType() const { return m_EncodeType; }
    void setEncodeType(int NewValue);
    QString from() const { return m_from; }
    void setFrom(const QString &NewValue);
    QString FromDisplayName() const { return m_FromDisplayName; }
    void setFromDisplayName(const QString &NewValue);
    int MaxRecipients() const { return m_MaxRecipients; }
    void setMaxRecipients(int NewValue);
    QString Message() const { return m_Message; }
    void setMessage(const QString &NewValue);
    int MessageTimeout() const { return m_MessageTimeout; }
    void setMessageTimeout(int NewValue);
    QString Password() const { return m_Password; }
    void setPassword(const QString &NewValue) { m_Password = NewValue; }
    bool PersistentSettings() const { return m_PersistentSettings != 0; }
    void setPersistentSettings(bool NewValue);
    int Priority() const { return m_Priority; }
    void setPriority(int NewValue);
    bool Receipt() const { return m_Receipt; }
    void setReceipt(bool NewValue) { m_Receipt = NewValue; }
    QString Recipient() const { return ToList.join(m_Delimiter); }
    void setRecipient(const QString &NewValue);
    QString RecipientDisplayName() const { return ToNames.join(m_Delimiter); }
    void setRecipientDisplayName(const QString &NewValue);
    QString ReplyToAddress() const { return m_ReplyToAddress; }
    void setReplyToAddress(const QString &NewValue);
    QString POP3Host() const { return m_POP3Host; }
    void setPOP3Host(const QString &NewValue);
    QString SMTPHost() const { return m_SMTPHost; }
    void setSMTPHost(const QString &NewValue);
    int SMTPHostValidation() const { return m_SMTPHostValidation; }
    void setSMTPHostValidation(int NewValue);
    int SMTPPort() const { return m_SMTPPort; }
    void setSMTPPort(int NewValue);
    QString Subject() const { return m_Subject; }
    void setSubject(const QString &NewValue) { m_Subject = NewValue; }
    bool UseAuthentication() const { return m_UseAuthentication; }
    void setUseAuthentication(bool NewValue);
    bool UsePopAuthentication() const { return m_UsePopAuthentication; }
    void setUsePopAuthentication(bool NewValue);
    QString Username() const { return m_Username; }
    void setUsername(const QString &NewValue);

    // Methods.
    bool Connect();
    // Connect sets KeepOpen so that a following Send leaves the connection open; Disconnect clears
    // it and closes, sending QUIT first while the socket is connected.
    void Disconnect();
    // A failure that has raised no SendFailed yet, a thrown exception included, gets the time-out
    // text when no error is listed and is then reported, so each failed Send raises exactly one
    // SendFailed.
    void Send();
    QString GetIPAddress(QString &sHostName);
    QString GetIPHost();
    bool IsValidEmailAddress(const QString &AddressString);
    QString MXQuery(const QString &IPDomain);
    bool Ping(QString &Address, QString &RoundTripTime, QString &DataSize, bool &DataMatch);
    void Shutdown() {}
    QString GetContentType(const QString &strFile, const QString &strDefault);
    QString DecodeBase64String(const QString &str2Decode);

    // What the message layout and the dialogue read.
    const QStringList &toList() const { return ToList; }
    const QStringList &toNames() const { return ToNames; }
    const QStringList &ccList() const { return CcList; }
    const QStringList &ccNames() const { return CcNames; }
    const QStringList &bccList() const { return BccList; }
    const QStringList &attachmentPaths() const { return AttachmentPaths; }
    const QStringList &attachmentNames() const { return AttachmentNames; }
    int attachmentCount() const { return AttachmentCount; }
    qint64 attachmentBytes() const { return AttachmentBytes; }
    int attachmentNameChars() const { return AttachmentNameChars; }
    bool is8Bit() const { return Is8Bit; }
    QString priorityText() const { return PriorityText; }
    const mail::ErrorList &errorList() const { return ErrorList; }
    // After a failed Send: the server had the whole message when its answer
    // to the final "." was lost (no answer in time, or the connection ended),
    // so the mail may have been delivered. A second Send could deliver it twice.
    bool MayHaveBeenDelivered() const { return Unconfirmed; }

signals:
    void SendSuccesful();
    // Raised at most once per dialogue: m_failureRaised blocks a second one until the next Send or
    // Connect resets it.
    void SendFailed(const QString &Explanation);
    void Status(const QString &Status);
    // BytesSent against EstimatedBytes, rounded and capped at 100, emitted only when it changes
    // while connected; 5000 of 20000 bytes gives 25.
    void Progress(int PercentComplete);

private:
    // Passes each piece of the message through awaitRoom, dot-stuffing and sendRaw; sendChunk then
    // waits up to 2 seconds for a progress report.
    class SocketSink;

    // Dialogue.
    bool runSend();
    // The logon texts and the EHLO domain are checked before any socket work, and MXQuery fills an
    // empty SMTPHost. With UsePopAuthentication, a POP3 login on port 110 must finish first. Then
    // come the SMTP greeting, EHLO or HELO with STARTTLS when offered, and AUTH LOGIN when it is
    // asked for and offered.
    bool ConnectToServer();
    // Tries up to ConnectRetry times, each waiting ConnectTimeout seconds; it returns true after
    // the last try as well, and the caller then checks the socket state.
    bool connectAttempts(bool smtp);
    // Pumps the socket in slices of at most 10 ms until flag is set, Aborted is set or the
    // deadline passes; less than one second returns false at once.
    bool WaitForFlag(const bool &flag, int seconds, bool report);
    // Once the whole message has reached the server, the failure becomes ReportUnconfirmed.
    // Otherwise the queued rest is discarded and the socket closed before SendFailed, then Aborted
    // is set and the error list cleared.
    void ReportFailure();
    void ReportTimeout();
    void ReportUnconfirmed(const QString &what);
    void CloseConnection();
    void AddError(const QString &text) { ErrorList.AddError(text); }
    void RemoveError(const QString &text) { ErrorList.RemoveError(text); }
    // sendCommand sends ANSI bytes and sendEnvelope UTF-8; both count one more reply due in
    // sendForReply, so a reply with none due goes to unexpectedReply.
    bool sendCommand(const QString &text);
    bool sendEnvelope(const QString &text);
    bool sendForReply(const QByteArray &line);
    // Takes the text after the first "@" of from, or all of from when it has no "@", in its IDNA
    // form when it has one.
    bool helloDomain(QString &domain);
    bool checkLogonTexts();
    bool helloAndStartTls(const QString &domain);
    bool hello(const QString &domain);
    bool startTls();
    void onEncrypted(bool verified, const QString &detail);
    bool sendRaw(const QByteArray &bytes);
    // Runs after each attachment while more than 4096 bytes are queued; each change of that count
    // restarts the MessageTimeout deadline.
    bool queueThrottle();
    // With MessageTimeout 60, no acknowledged byte for 60 seconds stalls the send. So does a
    // 60-second window in which fewer than 11400 bytes were taken while bytes still wait.
    bool stalled();
    // Holds the writer back while more than 64 KB wait in the program, failing through
    // ReportTimeout once stalled reports no progress.
    bool awaitRoom();
    // Has no deadline of its own: a stall after the whole message reached the server is reported
    // as unconfirmed rather than as a time-out.
    bool waitWhileMoving(const bool &flag);
    void pumpEvents();
    // Bytes after ClearEnded are ignored, and bytes between dialogues close the socket; a reply
    // over the reader's limits closes it without QUIT.
    void onDataArrival(const QByteArray &bytes);
    void onError(int number, const QString &description);
    void onClosed();
    void connectionLost();
    // True only when neither the program nor the system holds a byte, so every byte, "." included,
    // has been acknowledged.
    bool messageReachedServer() const;
    void onSendProgress(qint64 sent, qint64 remaining);
    // Each reply uses up one due reply, and while closing any answer sets ReplyOK. When the reply
    // to the final "." sets ReplyOK without aborting, it sets MessageTaken, after which no close
    // or error fails the send.
    void dispatchReply(const QString &reply);
    void unexpectedReply(const QString &reply);
    // The first 334 prompt gets the Base64 user name, the second the password, the third "*".
    void answerAuthPrompt();
    // Phases run Greeting, Capa, then Stls and Handshake when CAPA lists STLS, then Login; an
    // error reply to CAPA goes straight to Login.
    void pop3Step(const QString &reply);
    // Sends USER, PASS and QUIT on successive +OK replies; the close after QUIT sets Pop3Done.
    void pop3LoginStep();

    void loadStoredSettings();
    QString ReadStoredSetting(const QString &key, const QString &fallback) const;
    void SaveStoredSetting(const QString &key, const QString &text) const;
    void CheckAddressList(const QString &listText, const QStringList &cleaned, const QString &errorText);
    void setList(QStringList &list, const QString &NewValue);
    bool hostAccepted(const QString &host);
    void setHost(QString &member, const QString &NewValue, const QString &errorText, const QString &storeKey);

    QString m_CharSet = QStringLiteral("iso-8859-1");
    bool m_AsHTML = false;
    int m_ConnectRetry = 4;
    int m_ConnectTimeout = 40;
    QString m_ContentBase;
    QString m_Delimiter = QStringLiteral(";");
    int m_EmailAddressValidation = 1;
    int m_EncodeType = 0;
    QString m_from;
    QString m_FromDisplayName;
    // runSend fails when To, Cc and Bcc together hold more addresses than this: 100 pass, 101
    // fail.
    int m_MaxRecipients = 100;
    QString m_Message;
    int m_MessageTimeout = 60;
    QString m_Password;
    qint16 m_PersistentSettings = 0;
    int m_Priority = 3;
    bool m_Receipt = false;
    QString m_ReplyToAddress;
    QString m_POP3Host;
    QString m_SMTPHost;
    int m_SMTPHostValidation = 3;
    int m_SMTPPort = 25;
    QString m_Subject;
    bool m_UseAuthentication = false;
    bool m_UsePopAuthentication = false;
    QString m_Username;

    QStringList ToList, ToNames, CcList, CcNames, BccList, AttachmentPaths, AttachmentNames;
    QList<bool> AttachmentEmbedded;
    int AttachmentCount = 0;
    qint64 AttachmentBytes = 0;
    int AttachmentNameChars = 0;
    bool Is8Bit = false;
    QString PriorityText;
    // Set by Connect and cleared by Disconnect; while it is set, a successful Send does not close.
    bool KeepOpen = false;
    mail::ErrorList ErrorList;

    mail::MailSocket *sckMail;
    // Cleared before each connection and before each TLS handshake, so no byte read in clear is
    // parsed as a reply under TLS.
    mail::ReplyReader m_replies;
    bool Aborted = false;
    bool SocketConnected = false;
    // Set for 220, 221, 250 and 251, and for a 5xx answer to EHLO; each step clears it before its
    // command.
    bool ReplyOK = false;
    bool DataReady = false;
    bool AuthOffered = false;
    bool AuthAccepted = false;
    bool Pop3Done = false;
    bool ChunkAcked = false;
    int Pop3Step = 0;
    int RepliesDue = 0;   // replies the commands sent so far still have to get
    int AuthPrompts = 0;   // 334 prompts answered since AUTH LOGIN
    bool AuthPending = false;     // AUTH LOGIN sent, its outcome not yet in
    // Opportunistic TLS and the extensions the EHLO reply offered.
    bool StartTlsOffered = false;
    bool SmtpUtf8Offered = false;
    bool EhloPending = false;     // EHLO sent, its reply not yet in
    bool EhloRefused = false;     // the server knows only HELO
    bool TlsReady = false;        // the handshake has finished
    bool StartTlsPending = false; // STARTTLS sent, its reply not yet in
    bool ClearEnded = false;      // TLS agreed, not yet up: bytes in clear are not the server's
    enum class Pop3Phase { Greeting, Capa, Stls, Handshake, Login } m_pop3Phase = Pop3Phase::Greeting;
    // The sum of the progress reports, reset before MAIL FROM; minus what the system still holds,
    // it is what stalled counts as taken.
    qint64 BytesSent = 0;
    qint64 BytesQueued = 0;
    qint32 EstimatedBytes = 0;
    int LastPercent = 0;
    QElapsedTimer LastMovement;   // between "354" and the final reply: since the server last took bytes
    QElapsedTimer RateWindow;     // between "354" and the final reply: since the last check of the least rate
    qint64 RateWindowStart = 0;   // BytesTaken when RateWindow started
    qint64 BytesTaken = 0;        // of BytesSent, what the server has acknowledged
    bool m_failureRaised = false;   // SendFailed already raised in this dialogue
    bool m_closing = false;
    bool m_inDialogue = false;      // inside Send or Connect: a close from the server fails it
    bool FinalReplyDue = false;     // the final "." sent, its reply not yet in
    bool MessageTaken = false;      // the server accepted this send's message
    bool Unconfirmed = false;       // the final reply was lost: the message may have been taken
    QStringList EnvelopeRecipients; // the RCPT TO addresses of this send
};
