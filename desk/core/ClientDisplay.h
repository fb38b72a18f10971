// ClientDisplay: what the call window shows of one client and of one language, read from the database.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace db {
class Connection;
}

struct Greeting {
    QString text;
    int pointSize = 24;
};

// "$S" and two digits give the size in points; without the prefix the text
// shows whole in 24 points. A prefix whose size is not a number (or is 0)
// still goes, and the text shows in 24 points.
Greeting SplitGreeting(const QString &greetingMsg);

struct ClientRecipient {
    QString address;
    QString name;
    bool selected = false;
};

// Type box state from the ticks of its list: 0 none (or an empty list),
// 1 all, 2 some (greyed).
int TypeBoxState(const std::vector<bool> &ticks);

// Extended button: caption, whether it can be pressed and the picture of its
// action (1 open, 2 print, 3 explore, 4 call; 0 none).
struct ClientButton {
    QString caption;
    bool enabled = false;
    int picture = 0;
    int action = 0;
};

struct ClientDisplay {
    bool found = false; // a msn_data row exists
    QString msn;
    QString companyName;
    Greeting greeting;
    QString impInfo;
    QString info;
    std::array<std::vector<ClientRecipient>, 3> recipients; // E-Mail, SMS, Fax
    bool printSelected = false;
    int stdLanguage = 0;
    int stdYouveBeen = -1;
    int stdTheCaller = -1;
    QString stdCallerInfos;
    std::array<ClientButton, 12> buttons;
};

// Reads the client of the MSN. Selects ardena_client on the connection.
ClientDisplay LoadClientDisplay(db::Connection &connection, const QString &msn);

// Index of the entry to preselect in a list of the given size, or -1 when
// the stored default lies outside it.
int AnswerIndex(int stored, int entryCount);

struct LanguageDisplay {
    QString youveBeenCaption;
    QString theCallerCaption;
    QStringList youveBeenChoices; // in EntryID order
    QStringList theCallerChoices;
};

// Captions and choices of a language. Selects ardena_master.
LanguageDisplay LoadLanguageDisplay(db::Connection &connection, int langId);
