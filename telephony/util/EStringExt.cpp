// EStringExt: editing, searching and field operations on byte strings.
#include "telephony/util/EStringExt.h"

#include <cstring>

namespace {

char Lower(char c)
{
    // Only ASCII letters are folded; every other byte, letters above 127 included, stays as it is.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string Lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Lower(c);
    return out;
}

int ToIndex(size_t position)
{
    // npos becomes -1, the not-found value of every search here.
    return position == std::string::npos ? -1 : static_cast<int>(position);
}

} // namespace

EStringExt& EStringExt::InsertPadded(int position, const char* text)
{
    // Null or empty text changes nothing, so inserting the zero character changes nothing either.
    if (!text || !*text)
        return *this;
    // A negative position inserts at the front.
    const size_t at = position < 0 ? 0 : static_cast<size_t>(position);
    if (at < size())
        insert(at, text);
    else {
        // Past the end the gap is filled with spaces: "ab" with "x" at 5 becomes "ab", three
        // spaces, then "x".
        resize(at, ' ');
        append(text);
    }
    return *this;
}

EStringExt& EStringExt::InsertPadded(int position, char character)
{
    const char text[2] = {character, 0};
    return InsertPadded(position, text);
}

EStringExt& EStringExt::DeleteAt(int position, int count)
{
    // Positions outside the text change nothing; a count that is negative or runs past the end
    // deletes to the end, so "abcdef" with 2 and -1 leaves "ab".
    if (position < 0 || static_cast<size_t>(position) >= size())
        return *this;
    const size_t rest = size() - static_cast<size_t>(position);
    erase(static_cast<size_t>(position), count < 0 || static_cast<size_t>(count) > rest ? rest : size_t(count));
    return *this;
}

EStringExt& EStringExt::ReplaceAt(int position, int count, const char* text)
{
    // A position past the end deletes nothing and the insert pads as InsertPadded does; a negative
    // one deletes nothing and inserts at the front.
    DeleteAt(position, count);
    return InsertPadded(position, text);
}

int EStringExt::FindFrom(char character, int start) const
{
    // A start equal to the length is accepted; only an empty text is found there.
    if (start < 0 || static_cast<size_t>(start) > size())
        return -1;
    return ToIndex(find(character, static_cast<size_t>(start)));
}

int EStringExt::FindFrom(const char* text, int start) const
{
    if (!text || start < 0 || static_cast<size_t>(start) > size())
        return -1;
    return ToIndex(find(text, static_cast<size_t>(start)));
}

int EStringExt::FindFromNoCase(char character, int start) const
{
    // Both cases are searched and the earlier hit wins; for a non-letter both searches give the
    // same index.
    const int lower = FindFrom(Lower(character), start);
    const int upper = FindFrom(Upper(character), start);
    if (lower < 0)
        return upper;
    if (upper < 0)
        return lower;
    return lower < upper ? lower : upper;
}

int EStringExt::FindFromNoCase(const char* text, int start) const
{
    if (!text)
        return -1;
    // Lowering keeps every byte in place, so an index in the lowered copy is the index in this
    // text.
    return EStringExt(Lowered(*this)).FindFrom(Lowered(text).c_str(), start);
}

int EStringExt::ReplaceIn(const std::string& searched, const std::string& oldText, const char* newText, bool all,
                          bool foldCase)
{
    // An empty old text would match at every position; it replaces nothing and returns 0.
    if (oldText.empty())
        return 0;
    // A null new text deletes each match.
    const std::string replacement = newText ? newText : "";
    std::string haystack = searched;
    int count = 0;
    size_t from = 0;
    for (;;) {
        const size_t at = haystack.find(oldText, from);
        if (at == std::string::npos)
            break;
        replace(at, oldText.size(), replacement);
        // The searched copy gets the same edit, lowered when case is folded, so its indexes stay
        // those of this text.
        haystack.replace(at, oldText.size(), foldCase ? Lowered(replacement) : replacement);
        ++count;
        // The search resumes after the inserted text: "a" to "aa" in "aa" gives "aaaa" and 2, not
        // an endless loop.
        from = at + replacement.size();
        if (!all)
            break;
    }
    return count;
}

int EStringExt::ReplaceText(const char* oldText, const char* newText, bool all)
{
    return ReplaceIn(*this, oldText ? oldText : "", newText, all, false);
}

int EStringExt::ReplaceTextNoCase(const char* oldText, const char* newText, bool all)
{
    // E.g. "Abab" with "ab" to "X", all: the lowered copy matches at 0 and then 1, giving "XX" and
    // 2.
    return ReplaceIn(Lowered(*this), Lowered(oldText ? oldText : ""), newText, all, true);
}

int EStringExt::ReverseFind(const char* text, int start, bool foldCase) const
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || empty())
        return -1;
    const std::string pattern = foldCase ? Lowered(text) : std::string(text);
    const std::string haystack = foldCase ? Lowered(*this) : std::string(*this);
    // A start outside the text begins at the last byte; the loop returns the highest match at or
    // before the start.
    int position = start < 0 || static_cast<size_t>(start) >= size() ? static_cast<int>(size()) - 1 : start;
    for (; position >= 0; --position) {
        // compare takes at most length bytes from position, so a match must fit in the text:
        // "abcabc" with "bc" from the end fails at 5 and finds 4.
        if (haystack.compare(static_cast<size_t>(position), length, pattern) == 0)
            return position;
    }
    return -1;
}

int EStringExt::ReverseFindFrom(const char* text, int start) const
{
    return ReverseFind(text, start, false);
}

int EStringExt::ReverseFindNoCase(const char* text, int start) const
{
    return ReverseFind(text, start, true);
}

int EStringExt::ReverseFindNoCase(char character, int start) const
{
    const char text[2] = {character, 0};
    return ReverseFind(text, start, true);
}

EStringExt EStringExt::GetField(const char* delimiter, int n) const
{
    const size_t step = delimiter ? std::strlen(delimiter) : 0;
    // An index past the last field also gives an empty result, so it is not told apart from an
    // empty field.
    if (n < 0)
        return {};
    // Without a delimiter the whole text is the one field.
    if (step == 0)
        return n == 0 ? *this : EStringExt();
    size_t begin = 0;
    for (int field = 0; field < n; ++field) {
        const size_t at = find(delimiter, begin);
        if (at == std::string::npos)
            return {};
        // The search resumes after the delimiter, so delimiters never overlap; GetFieldCount
        // counts the same way.
        begin = at + step;
    }
    const size_t end = find(delimiter, begin);
    // The last field runs to the end: "a,b,,c" gives "" for 2 and "c" for 3.
    return EStringExt(substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

EStringExt EStringExt::GetField(char delimiter, int n) const
{
    const char text[2] = {delimiter, 0};
    return GetField(text, n);
}

int EStringExt::GetFieldCount(const char* delimiter) const
{
    const size_t step = delimiter ? std::strlen(delimiter) : 0;
    // One more field than delimiters: an empty text has 1 field, "a,b,,c" has 4.
    int count = 1;
    if (step == 0)
        return count;
    for (size_t at = find(delimiter); at != std::string::npos; at = find(delimiter, at + step))
        ++count;
    return count;
}

int EStringExt::GetFieldCount(char delimiter) const
{
    const char text[2] = {delimiter, 0};
    return GetFieldCount(text);
}

EStringExt EStringExt::GetBetween(const char* startText, const char* endText, int n) const
{
    // Null texts and a negative index give the same empty result as a pair that is not found.
    if (!startText || !endText || n < 0)
        return {};
    const size_t startLength = std::strlen(startText);
    const size_t endLength = std::strlen(endText);
    if (endLength == 0)
        return {}; // every pair is the same empty text
    size_t from = 0;
    for (int pair = 0;; ++pair) {
        const size_t begin = find(startText, from);
        if (begin == std::string::npos)
            return {};
        const size_t inner = begin + startLength;
        const size_t end = find(endText, inner);
        if (end == std::string::npos)
            return {};
        // E.g. "<a><b>" with "<" and ">" gives "a" for pair 0 and "b" for pair 1, each running to
        // the first end text after its start text.
        if (pair == n)
            return EStringExt(substr(inner, end - inner));
        // The next start text is looked for from here, as the callers know it.
        from = begin + endLength;
    }
}
