// Code a program loads from its own folder at first use.
#pragma once

#include <QString>

// The function symbol of module lib<name>.so beside the running program; nullptr
// with the reason in error when the module or the symbol is missing. A module
// once loaded stays loaded: objects it made may live until the program ends.
void *ResolveProgramModule(const QString &name, const char *symbol, QString &error);
