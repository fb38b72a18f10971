// The operator's initials made from the user name.
#pragma once

#include <QString>

// One word: its first three characters. Several words (split at single
// blanks): the first character of each non-empty word. Not limited in
// length; an empty name gives empty initials.
QString MakeInitials(const QString &userName);
