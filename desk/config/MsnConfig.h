// MsnConfig: what the MSN configuration edits of one MSN, and reading it and its choice lists.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

// Message types that carry recipients: 0 E-Mail, 1 SMS, 2 Fax (3 is Print).
constexpr int MsnRecipientTypes = 3;
constexpr int MsnButtonCount = 12;
// Actions of an extended button: 0 none, 1 open, 2 print, 3 explore, 4 call.
constexpr int MsnButtonActions = 5;

struct MsnRecipient {
    QString address;
    QString name;
    bool selected = false;
    bool operator==(const MsnRecipient &) const = default;
};

struct MsnButton {
    QString caption;
    int action = 0;
    QString link;
    QString parameters;
    QString directory;
    bool operator==(const MsnButton &) const = default;
};

// One MSN as the window edits it. customerId and stdLanguage are empty when
// the window has nothing chosen: a save then keeps what is stored (without a
// language also both defaults, which are positions in its answer lists).
struct MsnSettings {
    QString companyName;
    QString greetingMsg; // as stored, with its "$S" size prefix
    QString impInfo;
    QString info;
    std::optional<int> customerId;
    std::optional<int> stdLanguage;
    int stdYouveBeen = -1;
    int stdTheCaller = -1;
    QString stdCallerInfos;
    std::array<std::vector<MsnRecipient>, MsnRecipientTypes> recipients;
    bool printByDefault = false;
    std::array<MsnButton, MsnButtonCount> buttons;
};

// Every text a save writes, for the code-page check.
QStringList MsnSettingsTexts(const MsnSettings &settings);

// The greeting split into its size box, size and text.
struct GreetingEditor {
    bool sized = false;
    int size = 0; // the two digits after "$S"; 0 when they are no number
    QString text;
};

GreetingEditor SplitGreetingMsg(const QString &greetingMsg);
// "$S" and the size in two digits before the text when sized, else the text.
QString JoinGreetingMsg(bool sized, int size, const QString &text);

// Whether a new MSN may be created with this text: the desk's command line is
// split at blanks, so an MSN holding a blank or a control character could
// never be passed to it whole.
bool IsUsableNewMsn(QStringView msn);

// The list entry of an MSN: company name, a blank, the MSN in brackets.
QString MsnListEntry(const QString &companyName, const QString &msn);

// Entries of the window's MSN list for the MSNs in order, up to the first
// empty one. Selects ardena_client.
QStringList LoadMsnListEntries(db::Connection &connection, const std::vector<QString> &msns);

struct CustomerChoice {
    int id = 0;
    QString displayName;
};
// All customers by display name. Selects ardena_client.
std::vector<CustomerChoice> LoadCustomerChoices(db::Connection &connection);

struct LanguageChoice {
    int langId = 0;
    QString langName;
};
// All languages in the server's order. Selects ardena_master.
std::vector<LanguageChoice> LoadLanguageChoices(db::Connection &connection);

// The stored settings of an MSN. Without a msn_data row the texts are empty
// and both defaults -1; the buttons without a row have no action.
// Selects ardena_client.
MsnSettings LoadMsnSettings(db::Connection &connection, const QString &msn);

// Entry to select in the customer list for a stored id: the last entry with
// that id, else entry 0; -1 for an empty list.
int CustomerIndex(const std::vector<CustomerChoice> &customers, int customerId);

// Stored texts keep CR LF line breaks; a plain-text box holds LF.
QString MsnBoxText(const QString &stored);
QString MsnStoredText(const QString &boxText);
// Characters a box text takes once stored (each line break counts twice).
int MsnStoredLength(QStringView boxText);
