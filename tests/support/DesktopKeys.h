// DesktopKeys: no key stays held on the test desktop. A key left down by one test (a Return whose release never
// came) would press every later box's default button at once; every desktop test program releases such keys.
#pragma once

#include <QString>
#include <QStringList>

namespace test {

// The keys held down on the display in DISPLAY now, as "keycode 36 (keysym 0xff0d)".
QStringList HeldKeys();

// Releases every held key (with xdotool, as the tests press them) and says so on the error output, naming the
// keys and when; the keys it could not release come back, none when all went up.
QStringList ReleaseHeldKeys(const QString &when);

} // namespace test
