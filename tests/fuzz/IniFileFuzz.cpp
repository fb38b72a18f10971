// Fuzz target: the settings file keeps a written value and leaves every other one alone.
//
// The input is section, key, value, another section and key, each ended by
// 0x1F, then the file as it was found. After the write the value reads back
// (trimmed, cut to 1023 characters), and the other key reads as before.
#include "common/IniFile.h"
#include "tests/fuzz/FuzzInput.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

// The text of these bytes in the file's code page; none when a byte has no character there.
std::optional<QString> Text(const QByteArray &bytes)
{
    QStringDecoder decode("windows-1252");
    QStringEncoder encode("windows-1252");
    const QString text = decode(bytes);
    if (decode.hasError() || QByteArray(encode(text)) != bytes || encode.hasError())
        return std::nullopt;
    // Lines end at CR and LF; the platform's names and values end at a NUL.
    if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

// A name that means itself in the file: no blanks around it (they are not
// kept), no "=" in a key, and no key line that would read as a comment or a section.
bool UsableName(const QString &name, bool key)
{
    if (name != name.trimmed())
        return false;
    if (!key)
        return !name.isEmpty();
    return !name.contains(u'=') && !name.startsWith(u';') && !name.startsWith(u'[');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input in(data, size);
    const auto section = Text(in.Field('\x1f'));
    const auto key = Text(in.Field('\x1f'));
    const auto value = Text(in.Field('\x1f'));
    const auto otherSection = Text(in.Field('\x1f'));
    const auto otherKey = Text(in.Field('\x1f'));
    if (!section || !key || !value || !otherSection || !otherKey)
        return 0;
    if (!UsableName(*section, false) || !UsableName(*key, true))
        return 0;

    const QString file = fuzz::ScratchFile(in.Rest());
    const QString missing = QStringLiteral("\x01missing");
    const QString otherBefore = ReadIniValue(file, *otherSection, *otherKey, missing);

    WriteIniValue(file, *section, *key, *value);
    FUZZ_CHECK(ReadIniValue(file, *section, *key, missing) == value->trimmed().left(1023));
    const bool sameKey = otherSection->trimmed().compare(*section, Qt::CaseInsensitive) == 0
                         && otherKey->trimmed().compare(*key, Qt::CaseInsensitive) == 0;
    if (!sameKey)
        FUZZ_CHECK(ReadIniValue(file, *otherSection, *otherKey, missing) == otherBefore);
    return 0;
}
