// TemplateValues: puts together the values of the 19 placeholders.
#include "desk/core/TemplateValues.h"

#include <QDateTime>
#include <QLocale>

QString FormatTemplateDate(const QDateTime &now)
{
    return QLocale::system().toString(now.date(), QLocale::ShortFormat);
}

// The long time format without its time zone, as the desk shows time.
QString FormatTemplateTime(const QDateTime &now)
{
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
    v[K::CallerPhoneNr] = inputs.callerPhoneNr == u"unknown" ? QString() : inputs.callerPhoneNr;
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
    return v;
}
