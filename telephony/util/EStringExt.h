// EStringExt: a byte string with padded insertion, searches from a position, and field operations.
#pragma once

#include <string>

// Positions, counts and lengths are byte offsets. The texts are in the system
// code page, Windows-1252, which is single-byte, so a byte-wise search never
// splits a character. "Without regard to case" folds the ASCII letters only,
// as the C library does in its default locale. Not found is -1.
class EStringExt : public std::string {
public:
    EStringExt() = default;
    EStringExt(const char* text) : std::string(text ? text : "") {}
    EStringExt(std::string text) : std::string(std::move(text)) {}

    // Blanks fill up to a position beyond the end; a negative position counts as 0.
    EStringExt& InsertPadded(int position, const char* text);
    EStringExt& InsertPadded(int position, char character);
    // A negative count, or one beyond the end, deletes to the end.
    EStringExt& DeleteAt(int position, int count);
    EStringExt& ReplaceAt(int position, int count, const char* text);

    // A start outside the text finds nothing.
    int FindFrom(char character, int start) const;
    int FindFrom(const char* text, int start) const;
    int FindFromNoCase(char character, int start) const;
    int FindFromNoCase(const char* text, int start) const;

    // Each search starts after the text just put in; answers the replacements made.
    int ReplaceText(const char* oldText, const char* newText, bool all);
    int ReplaceTextNoCase(const char* oldText, const char* newText, bool all);

    // From the start (the last position when -1 or outside) down to 0.
    int ReverseFindFrom(const char* text, int start) const;
    int ReverseFindNoCase(const char* text, int start) const;
    int ReverseFindNoCase(char character, int start) const;

    // Field n (from 0) between delimiters; beyond the last field, or negative: empty.
    EStringExt GetField(const char* delimiter, int n) const;
    EStringExt GetField(char delimiter, int n) const;
    // Occurrences of the delimiter plus 1; an empty delimiter gives 1.
    int GetFieldCount(const char* delimiter) const;
    int GetFieldCount(char delimiter) const;
    // Text between the n-th start text and the next end text after it.
    EStringExt GetBetween(const char* startText, const char* endText, int n) const;

private:
    int ReplaceIn(const std::string& searched, const std::string& oldText, const char* newText, bool all,
                  bool foldCase);
    int ReverseFind(const char* text, int start, bool foldCase) const;
};
