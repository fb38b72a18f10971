// Lines: the lines of the logon, keyed and ordered by their number texts.
#pragma once

#include "telephony/com/AppRef.h"
#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QString>
#include <map>

namespace pylonex {

class CCall;
class CLine;

class CLines final : public DualObject<ILines, IID_ILines> {
public:
    static CLines *create() { return new CLines; }

    HRESULT get_Application(IApplication **app) override;
    HRESULT get_Count(LONG *count) override;
    HRESULT get_Item(VARIANT Index, ILine **line) override;
    HRESULT get__NewEnum(IUnknown **enumerator) override;

    void setApplication(AppRefPtr app) { app_ = std::move(app); }
    // Adds a reference and stores the line under the key; an entry with the
    // same key is released (the first and second line keep references of their own).
    void addLine(const QString &key, CLine *line);
    // The line with this id, the last in key order when several match.
    CLine *findLine(LONG lineId) const;
    CCall *findCallOnAnyLine(LONG callId) const;
    // The call of this id on the line, created when new; null when the line is unknown.
    CCall *getOrCreateCall(LONG callId, LONG lineId);
    // Every line's calls released, in key order.
    void clearAllCalls();
    // Detaches and releases every line.
    void clear();

    template <class F> void forEachLine(F f) const
    {
        for (const auto &[key, line] : lines_)
            f(line);
    }

protected:
    void finalRelease() override;

private:
    CLines() = default;

    // Ordinal order of the 16-bit code units.
    struct KeyLess {
        bool operator()(const QString &a, const QString &b) const
        {
            return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
        }
    };
    std::map<QString, CLine *, KeyLess> lines_;
    AppRefPtr app_;
};

} // namespace pylonex
