// TemplateValues: the 19 placeholder keys of a message template and one value per key.
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <bitset>
#include <cstddef>

// The order is the replacement order: a placeholder that arrives inside an
// inserted value is only replaced when its key comes later.
enum class TemplateKey : std::size_t {
    RecipientAddress,
    RecipientName,
    CompanyName,
    CallerCompany,
    CallerPerson,
    CallerCity,
    CallerPhoneNr,
    YouveBeenLong,
    YouveBeenShort,
    TheCallerLong,
    TheCallerShort,
    EmailOrTel,
    MoreInfos,
    Header,
    Footer,
    UserInitials,
    UserName,
    CurrentDate,
    CurrentTime,
};

inline constexpr std::size_t kTemplateKeyCount = 19;

// The key names as written between "%" (primary) or "$" (secondary) signs.
inline constexpr std::array<const char *, kTemplateKeyCount> kTemplateKeyNames
    = {"RecipientAddress", "RecipientName", "CompanyName", "CallerCompany", "CallerPerson", "CallerCity",
        "CallerPhoneNr", "YouveBeenLong", "YouveBeenShort", "TheCallerLong", "TheCallerShort", "EmailOrTel",
        "MoreInfos", "Header", "Footer", "UserInitials", "UserName", "CurrentDate", "CurrentTime"};

struct TemplateValues {
    std::array<QString, kTemplateKeyCount> value;
    // The values typed in the call window rather than stored texts: what was
    // typed about the caller, typed answers, the caller's number, the initials.
    std::bitset<kTemplateKeyCount> fromCaller;

    QString &operator[](TemplateKey key) { return value[static_cast<std::size_t>(key)]; }
    const QString &operator[](TemplateKey key) const { return value[static_cast<std::size_t>(key)]; }
};

// What the call window holds when a message is expanded.
struct CallInputs {
    QString clientMSN; // the MSN of the client selected in cmbCompname
    QString callerCompany;
    QString callerPerson;
    QString callerCity;
    QString callerPhoneNr;
    int youveBeenIndex = -1; // list index of cmbYouvebeen; -1: typed text
    QString youveBeenText;
    int theCallerIndex = -1;
    QString theCallerText;
    QString emailOrTel;
    QString moreInfos;
    QString userInitials;
    QString userName;
};

// The values that come from the database.
struct StoredTemplateTexts {
    QString companyName;
    QString youveBeenLong;
    QString youveBeenShort;
    QString theCallerLong;
    QString theCallerShort;
    QString header;
    QString footer;
};

// Puts the values together; a typed answer (index -1) stands for both its
// long and short form, and the caller number "unknown" counts as none.
// Marks the values that come from the caller.
TemplateValues MakeTemplateValues(const CallInputs &inputs, const StoredTemplateTexts &stored,
    const QDateTime &now, const QString &recipientAddress, const QString &recipientName);

// Today's date and the time in the system's formats.
QString FormatTemplateDate(const QDateTime &now);
QString FormatTemplateTime(const QDateTime &now);

namespace db {
class Connection;
}

// Reads the client's name, the chosen answers' texts of the language and the
// mail header and footer. Leaves ardena_master selected on the connection.
StoredTemplateTexts ReadStoredTemplateTexts(db::Connection &connection, const CallInputs &inputs, int langId);

// All 19 values for one recipient, read afresh from the database.
TemplateValues GatherTemplateValues(db::Connection &connection, const CallInputs &inputs, int langId,
    const QString &recipientAddress, const QString &recipientName,
    const QDateTime &now = QDateTime::currentDateTime());
