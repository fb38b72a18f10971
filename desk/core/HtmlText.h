// HtmlText: the one rule by which a message text counts as HTML (mail, preview, expansion).
#pragma once

#include <QStringView>

// A text that begins with "<" is HTML: it goes out as an HTML mail and the
// message view shows it rendered.
inline bool IsHtmlText(QStringView text)
{
    return text.startsWith(u'<');
}
