// LateBound: an automation object addressed by member name, the way a script client calls it.
#pragma once

#include "platform/com/ComInterfaces.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

#include <vector>

// Owns one IDispatch reference. Arguments are QVariant texts and numbers;
// results come back as a text, a number or another object.
class LateBound {
public:
    LateBound() = default;
    explicit LateBound(IDispatch *object) : object_(object) {} // takes the reference
    ~LateBound() { Release(); }
    LateBound(LateBound &&other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    LateBound &operator=(LateBound &&other) noexcept;
    LateBound(const LateBound &) = delete;
    LateBound &operator=(const LateBound &) = delete;

    // Creates the class through the registry; false (with Error() set) when
    // it is not registered or cannot be loaded.
    bool Create(const CLSID &clsid);
    bool IsNull() const { return object_ == nullptr; }
    void Release();

    // Calls the member (method or property get); false on failure, with the
    // object's own error description in Error().
    bool Call(const QString &member, const std::vector<QVariant> &arguments = {});
    bool CallText(const QString &member, QString &text, const std::vector<QVariant> &arguments = {});
    bool CallObject(const QString &member, LateBound &object, const std::vector<QVariant> &arguments = {});
    // Every object of a collection, through its enumerator (For Each).
    bool Items(std::vector<LateBound> &items);

    const QString &Error() const { return error_; }
    // The failure code of the last failed member (0 when none was given).
    HRESULT Result() const { return result_; }

private:
    bool invoke(const QString &member, const std::vector<QVariant> &arguments, VARIANT *result);
    void fail(const QString &member, HRESULT hr, const QString &description);

    IDispatch *object_ = nullptr;
    QString error_;
    HRESULT result_ = 0;
};
