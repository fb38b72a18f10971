// Shared pieces of the send tests: a recording send view, a template expander and a demo call.
#pragma once

#include "desk/core/SendMessage.h"
#include "desk/core/SendView.h"
#include "desk/core/modDeklaration.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace sendtest {

// Records every box, question and dialog change; answers questions as scripted.
class RecordingView : public SendView {
public:
    struct Box {
        QString title, text;
        Icon icon;
    };
    std::vector<Box> boxes;
    std::vector<QString> questions;
    std::deque<bool> answers; // empty: Yes
    std::function<void()> duringQuestion; // runs while each question is on screen
    QStringList dialog;       // "show:<status>", "status:<status>", "hide"
    std::vector<std::pair<int, QString>> progress;
    std::vector<bool> running;

    void ShowMessage(const QString &title, const QString &text, Icon icon) override { boxes.push_back({title, text, icon}); }
    bool AskYesNo(const QString &title, const QString &text) override {
        questions.push_back(title + "|" + text);
        if (duringQuestion)
            duringQuestion();
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowSendDialog(const QString &status) override { dialog << "show:" + status; }
    void SetSendStatus(const QString &status) override { dialog << "status:" + status; }
    void SetSendProgress(int percent, const QString &label) override { progress.emplace_back(percent, label); }
    void HideSendDialog() override { dialog << "hide"; }
    void SetDeliveryRunning(bool on) override { running.push_back(on); }
};

// The demo data afresh and the desk's connection and operator, as a desk has them after start-up.
inline void StartDesk() {
    test::TestDatabase::reset(test::Dump::Demo);
    test::TestDatabase::connectUser(dbConnection);
    currentUserName = "jdoe";
    currentUserInitials = "JD";
    localComputerName = "DESK-07";
}

// A call for Baker & Sons (demo data) from the known caller 0307654321.
inline SendInputs BakerCall() {
    SendInputs in;
    in.clientIndex = 0;
    in.compName = "Baker & Sons Plumbing";
    in.langId = 1;
    in.call.clientMSN = "0301234501";
    in.call.callerCompany = "Lee Consulting";
    in.call.callerPerson = "Ann Lee";
    in.call.callerCity = "Berlin";
    in.call.callerPhoneNr = "0307654321";
    in.call.youveBeenText = "called";
    in.call.theCallerText = "asks for a call back";
    in.call.emailOrTel = "ann@lee.example.org";
    in.call.moreInfos = "About the boiler";
    in.call.userInitials = "JD";
    in.call.userName = "jdoe";
    in.param2 = "0307654321";
    in.callerNrExists = true;
    in.recipients[0] = {{"Office", "office@bakerandsons.example.org", true},
        {"Tom Baker", "tom.baker@bakerandsons.example.org", false}};
    in.recipients[1] = {{"Tom Baker (mobile)", "491701112233", false}};
    in.recipients[2] = {{"Office fax", "49301234509", false}};
    in.callStartTime = QDateTime::currentDateTime();
    return in;
}

} // namespace sendtest
