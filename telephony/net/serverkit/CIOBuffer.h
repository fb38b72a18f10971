// CIOBuffer: the socket server kit's reference-counted read and write buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "telephony/net/EUnknown.h"

// The kit's error: a place and a message.
class CKitException : public std::runtime_error {
public:
    CKitException(std::string where, const std::string& message)
        : std::runtime_error(message), m_strWhere(std::move(where))
    {
    }
    const std::string& Where() const { return m_strWhere; }

private:
    std::string m_strWhere;
};

// A block of fixed capacity with its used size and one user value (the
// protocol of a read buffer, -1 on a new buffer).
class CIOBuffer : public EUnknown {
public:
    explicit CIOBuffer(size_t capacity) : m_pData(new char[capacity ? capacity : 1]), m_capacity(capacity) {}

    char* GetBuffer() const { return m_pData.get(); }
    size_t GetUsed() const { return m_used; }
    size_t GetSize() const { return m_capacity; }
    size_t GetSpace() const { return m_capacity - m_used; }
    // Appends; more than the space left is the kit's error.
    void AddData(const char* bytes, size_t length);
    void Use(size_t length);
    void Empty() { m_used = 0; }
    // Drops the first length bytes.
    void ConsumeAndRemove(size_t length);
    int32_t GetUserData() const { return m_lUserData; }
    void SetUserData(int32_t value) { m_lUserData = value; }

private:
    std::unique_ptr<char[]> m_pData;
    size_t m_capacity;
    size_t m_used = 0;
    int32_t m_lUserData = -1;
};
