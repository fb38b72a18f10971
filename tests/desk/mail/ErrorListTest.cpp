// Pending error texts: once each, in the order added, removed without regard to case.
#include "desk/mail/ErrorList.h"

#include <gtest/gtest.h>

TEST(ErrorList, OnceEachInOrder)
{
    mail::ErrorList e;
    e.AddError("Invalid Remote Port");
    e.AddError("Too many recipients");
    e.AddError("invalid remote port");
    EXPECT_EQ(e.explanation(), "Invalid Remote Port\r\nToo many recipients\r\n");
    e.RemoveError("TOO MANY RECIPIENTS");
    e.RemoveError("not there");
    EXPECT_EQ(e.texts(), QStringList{"Invalid Remote Port"});
    e.clear();
    EXPECT_EQ(e.explanation(), "");
}
