// DesktopKeys: no key stays held on the test desktop; linked into every desktop test program, where it checks at
// the start of the program and after each test.
#include "tests/support/DesktopKeys.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace test {
namespace {

// A held key: its keycode and the first keysym in its mapping, which is 0 when it has none.
struct Held {
    int keycode;
    xcb_keysym_t keysym;
};

std::vector<Held> heldNow()
{
    std::vector<Held> held;
    // A null name means the display in DISPLAY. Without a connection the list is empty, so no keys
    // count as held.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return held;
    }
    // The replies are freed with std::free. A failed keymap query gives null, which ends the loop
    // at once.
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr), &std::free);
    const xcb_setup_t *setup = xcb_get_setup(c);
    // For example, keycodes 8 to 255 give first 8 and count 248.
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), std::uint8_t(count)),
                                       nullptr),
        &std::free);
    for (int code = first; keymap && code < first + count; ++code) {
        // The keymap is a bit set: keycode 36 is bit 4 of byte 4.
        if (!(keymap->keys[code / 8] & (1 << (code % 8))))
            continue;
        xcb_keysym_t sym = 0;
        if (mapping && mapping->keysyms_per_keycode > 0)
            sym = xcb_get_keyboard_mapping_keysyms(mapping.get())[(code - first) * mapping->keysyms_per_keycode];
        held.push_back({code, sym});
    }
    xcb_disconnect(c);
    return held;
}

QString nameOf(const Held &key)
{
    return QStringLiteral("keycode %1 (keysym 0x%2)").arg(key.keycode).arg(key.keysym, 0, 16);
}

QStringList namesOf(const std::vector<Held> &keys)
{
    QStringList names;
    for (const Held &key : keys)
        names << nameOf(key);
    return names;
}

// At the start of the program and after each of its tests.
class ReleaseAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest &) override { ReleaseHeldKeys(QStringLiteral("at the start")); }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        ReleaseHeldKeys(QStringLiteral("after ") + QLatin1String(info.test_suite_name()) + QLatin1Char('.') +
                        QLatin1String(info.name()));
    }
};

// This runs at load time, so the listener is in place before any test runs; googletest owns it
// after Append.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseAfterEachTest);
    return true;
}();

} // namespace

QStringList HeldKeys() { return namesOf(heldNow()); }

QStringList ReleaseHeldKeys(const QString &when)
{
    const std::vector<Held> held = heldNow();
    // With no key held, nothing is run and nothing is written.
    if (held.empty())
        return {};
    // xdotool takes a keysym as "0x..."; a key without one is left to the report.
    for (const Held &key : held)
        if (key.keysym)
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("keyup"), QStringLiteral("0x") + QString::number(key.keysym, 16)});
    // The keys are read again after xdotool, so the report and the return value show what really
    // stayed down.
    const QStringList still = namesOf(heldNow());
    std::fprintf(stderr, "desktop: keys held %s: %s; %s\n", qPrintable(when), qPrintable(namesOf(held).join(", ")),
                 still.isEmpty() ? "released" : qPrintable("still held: " + still.join(", ")));
    return still;
}

} // namespace test
