// A save while another desk changed the stored data: the case table's row and the check that every window shares.
#pragma once

#include "platform/gui/MessageBox.h"
#include "tests/support/TestDatabase.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Opens a window, lets another desk change the stored data, edits and saves.
// question: the overwrite question the save must ask (answered No, then the
// save is repeated and answered Yes); nullptr: the save asks nothing.
struct OtherDeskCase {
    const char *name;
    std::function<std::shared_ptr<QWidget>()> open;
    const char *otherDesk; // run on another connection once the window is open; ";\n" between statements
    std::function<void(QWidget *)> edit;
    std::function<void(QWidget *)> save;
    const char *check;     // a query of what the case is about
    const char *kept;      // its value with the other desk's change kept
    const char *question;
    const char *overwritten; // its value once the user said Yes
};

// runOnOtherDesk runs a statement on a connection of its own.
inline void CheckSaveOverOtherDesk(const OtherDeskCase &c, const std::function<void(const QString &)> &runOnOtherDesk)
{
    const std::shared_ptr<QWidget> form = c.open();
    for (const QString &statement : QString::fromUtf8(c.otherDesk).split(QStringLiteral(";\n")))
        runOnOtherDesk(statement);
    c.edit(form.get());
    MessageBox::clear();
    MessageBox::script({MessageBox::Answer::No});
    c.save(form.get());
    EXPECT_EQ(test::TestDatabase::scalar(c.check), c.kept);
    if (!c.question) {
        EXPECT_TRUE(MessageBox::shown().empty()) << MessageBox::shown()[0].text.toStdString();
        return;
    }
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, c.question);
    EXPECT_EQ(MessageBox::shown()[0].buttons, MessageBox::Buttons::YesNo);
    MessageBox::clear();
    MessageBox::script({MessageBox::Answer::Yes});
    c.save(form.get());
    EXPECT_EQ(test::TestDatabase::scalar(c.check), c.overwritten);
}

template <typename W> std::function<void(QWidget *)> As(std::function<void(W *)> f)
{
    return [f](QWidget *w) { f(static_cast<W *>(w)); };
}
