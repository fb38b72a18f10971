// What a test's calls write to stderr, taken from the descriptor itself (Qt's warnings included).
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace testsupport {

// Captures from construction until Take, which puts stderr back.
class StderrCapture {
public:
    StderrCapture() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture()
    {
        if (m_saved >= 0)
            Take();
        std::fclose(m_file);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    std::string Take()
    {
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += char(c);
        return text;
    }

private:
    std::FILE *m_file;
    int m_saved = -1;
};

} // namespace testsupport
