// ELogBaseNotify: the trace sink of the transport; the library writes no log.
#pragma once

class ELogBaseNotify {
public:
    virtual void LogError(const char* text) = 0;
    virtual void LogWarning(const char* text) = 0;
    virtual void LogInfo(const char* text) = 0;
    virtual void LogTrace(const char* category, const char* format, ...) = 0;
    virtual ~ELogBaseNotify() = default;
};
