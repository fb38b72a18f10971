// Helpers of the fuzz targets: reading fields off the input, and a scratch file for readers that take a path.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Stops the run where a property breaks, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            __builtin_trap();                                                                      \
    } while (0)

// Takes the input apart front to back; past its end every read gives 0.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t Word() { return std::uint16_t(Byte() << 8 | Byte()); }
    bool AtEnd() const { return m_at >= m_size; }
    // The bytes up to the next separator (which is passed over), or the rest.
    QByteArray Field(char separator)
    {
        const std::size_t start = m_at;
        while (m_at < m_size && char(m_data[m_at]) != separator)
            ++m_at;
        const QByteArray field(reinterpret_cast<const char *>(m_data + start), qsizetype(m_at - start));
        if (m_at < m_size)
            ++m_at;
        return field;
    }
    QByteArray Rest()
    {
        const QByteArray rest(reinterpret_cast<const char *>(m_data + m_at), qsizetype(m_size - m_at));
        m_at = m_size;
        return rest;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A file in a folder of this process that goes when it ends, holding these bytes.
inline QString ScratchFile(const QByteArray &bytes)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ardena-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

} // namespace fuzz
