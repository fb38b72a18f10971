// BSTRs: length-prefixed char16_t texts, and their conversions.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>
#include <string>

// A BSTR points at its first character; the 32-bit byte length sits just
// before it and a NUL after it. A null BSTR counts as the empty text.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);

namespace com {

BSTR bstrFromQString(const QString &text);
QString qstringFromBstr(BSTR text);
// The system's ANSI code page is Windows-1252; characters it lacks become "?".
std::string bstrToAnsi(BSTR text);
BSTR bstrFromAnsi(const std::string &text);
QString qstringFromAnsi(const std::string &text);
std::string qstringToAnsi(const QString &text);

// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const QString &text) : b_(bstrFromQString(text)) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;

    BSTR get() const { return b_; }
    BSTR *out()
    {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    QString text() const { return qstringFromBstr(b_); }

private:
    BSTR b_ = nullptr;
};

} // namespace com
