// SchemaUpgrade: the steps that bring the three databases up to the layout this desk needs.
#pragma once

#include <QString>

// Runs on dbConnection, logged on as ardena_master (root for GrantMasterRights).
// Every step ends by writing its number to settings.DBVersion and logging
// "Updated DB to <n>" at level 1.
class SchemaUpgrade {
public:
    static constexpr int LatestVersion = 2241;

    // Leading number of a DBVersion text; text without one counts as 0.
    static int VersionNumber(const QString &versionText);

    // skipFailures: a statement the server refuses is passed over and the
    // step goes on (after a root logon); otherwise the refusal goes to the
    // caller and the failing step leaves its number unwritten.
    explicit SchemaUpgrade(bool skipFailures) : skipFailures_(skipFailures) {}

    // First conversion, root part: lets ardena_master create, drop and alter
    // tables in all three databases.
    void GrantMasterRights();
    // First conversion, master part: DBVersion becomes an integer, set to 2212.
    void ConvertVersionColumn();

    // Runs every later step whose number is above the version text, in
    // order; returns the version text afterwards.
    QString RunSteps(QString versionText);

    const QString &CurrentVersion() const { return current_; }

private:
    void exec(const QString &sql);
    void selectDb(const QString &name);
    // Writes the number on the first settings row; with extraColumn set, one
    // update writes that column too.
    void writeVersion(int step, const QString &extraColumn = QString(), const QString &extraValue = QString());

    void step2218();
    void step2221();
    void step2231();
    void step2240();
    void step2241();

    bool skipFailures_;
    QString current_;
};
