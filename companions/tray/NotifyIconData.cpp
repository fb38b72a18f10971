// NotifyIconData: version flags, record sizes and the cut of the record's text fields.
#include "companions/tray/NotifyIconData.h"

namespace tray {

WindowsVersion GetWindowsVersion(quint32 version)
{
    WindowsVersion v;
    v.major = int(version & 0xFF);
    v.minor = int((version >> 8) & 0xFF);
    v.nt = (version & 0x80000000u) == 0;
    return v;
}

bool UsesWideRecord(const WindowsVersion &v)
{
    return v.nt;
}

bool SupportsBalloons(const WindowsVersion &v)
{
    if (v.nt)
        return v.major >= 5;
    return v.major == 4 && v.minor == 90;
}

quint32 NotifyIconDataSize(bool balloons, bool wide)
{
    if (balloons)
        return wide ? 936 : 488;
    return wide ? 152 : 88;
}

int TextFieldBytes(int chars, bool wide)
{
    return wide ? chars * 2 : chars;
}

QString CopyTextToBytes(const QString &text, int bytes, bool wide)
{
    const int units = wide ? bytes / 2 - 1 : bytes - 1;
    if (units <= 0)
        return QString();
    if (text.size() <= units)
        return text;
    int keep = units;
    // Half a pair would leave an unreadable character at the end.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}

} // namespace tray
