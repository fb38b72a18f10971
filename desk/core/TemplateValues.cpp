// TemplateValues: puts together the values of the 19 placeholders.
#include "desk/core/TemplateValues.h"

#include "common/db/Connection.h"
#include "common/db/Recordset.h"

#include <QDateTime>
#include <QLocale>

#include <tuple>
#include <utility>

// Only the date part of now is used, in the system locale's short format.
QString FormatTemplateDate(const QDateTime &now)
{
    return QLocale::system().toString(now.date(), QLocale::ShortFormat);
}

// The long time format without its time zone, as the desk shows time.
QString FormatTemplateTime(const QDateTime &now)
{
    // Dropping every 't' removes the time zone marker: a long format such as "HH:mm:ss t" becomes
    // "HH:mm:ss ", and the trim then leaves "HH:mm:ss".
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return now.time().toString(format.trimmed());
}

TemplateValues MakeTemplateValues(const CallInputs &inputs, const StoredTemplateTexts &stored,
    const QDateTime &now, const QString &recipientAddress, const QString &recipientName)
{
    TemplateValues v;
    using K = TemplateKey;
    v[K::RecipientAddress] = recipientAddress;
    v[K::RecipientName] = recipientName;
    v[K::CompanyName] = stored.companyName;
    v[K::CallerCompany] = inputs.callerCompany;
    v[K::CallerPerson] = inputs.callerPerson;
    v[K::CallerCity] = inputs.callerCity;
    // Only the exact, case-sensitive "unknown" is emptied; the empty value is still marked as from
    // the caller below.
    v[K::CallerPhoneNr] = inputs.callerPhoneNr == u"unknown" ? QString() : inputs.callerPhoneNr;
    // A negative index means typed text, which then fills both the long and the short value; with
    // index 2 both come from the stored texts of entry 2.
    const bool youveBeenTyped = inputs.youveBeenIndex < 0;
    v[K::YouveBeenLong] = youveBeenTyped ? inputs.youveBeenText : stored.youveBeenLong;
    v[K::YouveBeenShort] = youveBeenTyped ? inputs.youveBeenText : stored.youveBeenShort;
    const bool theCallerTyped = inputs.theCallerIndex < 0;
    v[K::TheCallerLong] = theCallerTyped ? inputs.theCallerText : stored.theCallerLong;
    v[K::TheCallerShort] = theCallerTyped ? inputs.theCallerText : stored.theCallerShort;
    v[K::EmailOrTel] = inputs.emailOrTel;
    v[K::MoreInfos] = inputs.moreInfos;
    v[K::Header] = stored.header;
    v[K::Footer] = stored.footer;
    v[K::UserInitials] = inputs.userInitials;
    v[K::UserName] = inputs.userName;
    v[K::CurrentDate] = FormatTemplateDate(now);
    v[K::CurrentTime] = FormatTemplateTime(now);
    // These seven keys are always marked, whatever their content. CompanyName, Header, Footer,
    // UserName, the recipient and the date and time never are.
    for (const K key : {K::CallerCompany, K::CallerPerson, K::CallerCity, K::CallerPhoneNr, K::EmailOrTel,
             K::MoreInfos, K::UserInitials})
        v.fromCaller.set(static_cast<std::size_t>(key));
    // The bits start cleared, so the answer keys are marked only when their text was typed.
    for (const K key : {K::YouveBeenLong, K::YouveBeenShort})
        v.fromCaller.set(static_cast<std::size_t>(key), youveBeenTyped);
    for (const K key : {K::TheCallerLong, K::TheCallerShort})
        v.fromCaller.set(static_cast<std::size_t>(key), theCallerTyped);
    return v;
}

namespace {

// TextLong and TextShort of the entry of a selection list, or empty texts.
std::pair<QString, QString> selectionTexts(
    db::Connection &connection, const QString &table, int langId, int entryId)
{
    db::Recordset rs;
    // The table name is spliced into the query text, while both ids are bound as parameters.
    rs.Open(QStringLiteral("select * from `%1` where LangID=? and EntryID=?").arg(table), connection,
        {langId, entryId});
    return {rs.Fields(QStringLiteral("TextLong")).Value(), rs.Fields(QStringLiteral("TextShort")).Value()};
}

} // namespace

StoredTemplateTexts ReadStoredTemplateTexts(db::Connection &connection, const CallInputs &inputs, int langId)
{
    StoredTemplateTexts out;
    db::Recordset rs;
    // msn_data is read from ardena_client, the selection lists and settings from ardena_master, so
    // the database is switched before each group of reads.
    connection.SelectDB(QStringLiteral("ardena_client"));
    rs.Open(QStringLiteral("select * from `msn_data` where MSN=?"), connection, {inputs.clientMSN});
    out.companyName = rs.Fields(QStringLiteral("CompanyName")).Value();
    connection.SelectDB(QStringLiteral("ardena_master"));
    // For a typed answer the list is not queried and the stored texts stay empty;
    // MakeTemplateValues does not use them in that case.
    if (inputs.youveBeenIndex >= 0) {
        std::tie(out.youveBeenLong, out.youveBeenShort) = selectionTexts(
            connection, QStringLiteral("selection_youvebeen"), langId, inputs.youveBeenIndex);
    }
    if (inputs.theCallerIndex >= 0) {
        std::tie(out.theCallerLong, out.theCallerShort) = selectionTexts(
            connection, QStringLiteral("selection_thecaller"), langId, inputs.theCallerIndex);
    }
    // There is no filter: the header and footer come from the row Fields reads after opening the
    // whole settings table.
    rs.Open(QStringLiteral("select * from `settings`"), connection);
    out.header = rs.Fields(QStringLiteral("MailHeader")).Value();
    out.footer = rs.Fields(QStringLiteral("MailFooter")).Value();
    return out;
}

TemplateValues GatherTemplateValues(db::Connection &connection, const CallInputs &inputs, int langId,
    const QString &recipientAddress, const QString &recipientName, const QDateTime &now)
{
    // Each call queries the database again for the stored texts.
    return MakeTemplateValues(
        inputs, ReadStoredTemplateTexts(connection, inputs, langId), now, recipientAddress, recipientName);
}
