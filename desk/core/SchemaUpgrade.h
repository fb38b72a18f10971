// SchemaUpgrade: the steps that bring the three databases up to the layout this desk needs.
#pragma once

#include <QString>

// Runs on dbConnection, logged on as ardena_master (root for GrantMasterRights).
// Every step ends by writing its number to settings.DBVersion and logging
// "Updated DB to <n>" at level 1. A statement the server refuses goes to the
// caller as db::Error before the step's number is written, so the next run
// starts at that step again. What a step may have done already before it
// failed (a table created, a column added) is looked up in
// information_schema first, so running a step twice is harmless.
class SchemaUpgrade {
public:
    static constexpr int LatestVersion = 2241;

    // Leading number of a DBVersion text; text without one counts as 0.
    static int VersionNumber(const QString &versionText);
    // True for a database never converted (empty text) or below the latest step.
    static bool NeedsUpgrade(const QString &versionText);
    // settings.DBVersion of the one row, as text.
    static QString ReadVersion();

    // First conversion, root part: lets ardena_master create, drop and alter
    // tables in all three databases.
    void GrantMasterRights();
    // First conversion, master part: DBVersion becomes an integer, set to 2212.
    void ConvertVersionColumn();

    // Runs every later step whose number is above the version text, in
    // order; returns the version text afterwards.
    QString RunSteps(QString versionText);

    const QString &CurrentVersion() const { return current_; }
    // The step that was running when a statement failed (2212 for the first
    // conversion); 0 before any step.
    int RunningStep() const { return running_; }

private:
    // Writes the number on the first settings row; with extraColumn set, one
    // update writes that column too.
    void writeVersion(int step, const QString &extraColumn = QString(), const QString &extraValue = QString());

    void step2218();
    void step2221();
    void step2231();
    void step2240();
    void step2241();

    QString current_;
    int running_ = 0;
};
