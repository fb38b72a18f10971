// The desk's own dialogs under a real window manager: each asks for a close box only (no minimise or maximise
// box), keeps its kind (only About is a tool window), and shows its title whole.
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmChangeImpInfo.h"
#include "desk/config/frmCustomerConfig.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/config/frmLanguages.h"
#include "desk/config/frmMsnBlacklist.h"
#include "desk/config/frmMsnConfig.h"
#include "desk/config/frmOtherSettings.h"
#include "desk/config/frmSelEditor.h"
#include "desk/config/frmSmtpSettings.h"
#include "desk/core/frmAbout.h"
#include "desk/core/frmChangePassword.h"
#include "tests/desk/config/BodyEditorFixture.h"
#include "tests/support/WindowManagerHints.h"

#include <QFontMetrics>
#include <QStyle>

#include <functional>
#include <memory>

namespace {

// Uses the designer fixture, so the master connection the designer dialogs need is already open.
class DialogBoxes : public DesignerDbTest {};

TEST_F(DialogBoxes, AskForAClosingBoxOnlyAndKeepTheirKind)
{
    // One row per dialog: a name for the trace, a factory that builds it, and the window-type atom
    // the manager must report.
    const struct {
        const char *name;
        std::function<QDialog *()> open;
        const char *type;
    } dialogs[] = {
        {"about", [] { return new frmAbout; }, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {"change-password", [] { return new frmChangePassword; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"msn-config", [] { return new frmMsnConfig; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"customer-config", [] { return new frmCustomerConfig; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"languages", [] { return new frmLanguages; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"msn-blacklist", [] { return new frmMsnBlacklist; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"header-footer", [] { return new frmHeaderFooter; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"smtp-settings", [] { return new frmSmtpSettings; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"other-settings", [] { return new frmOtherSettings; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"body-editor", [] { return new frmBodyEditor; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"selection-editor", [] { return new frmSelEditor; }, "_NET_WM_WINDOW_TYPE_DIALOG"},
        {"important-infos", [] { return new frmChangeImpInfo(QStringLiteral("0301234501")); },
         "_NET_WM_WINDOW_TYPE_DIALOG"},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        // The dialog is owned per iteration, so each one is destroyed before the next is built and
        // framed.
        std::unique_ptr<QDialog> dialog(d.open());
        // An empty result means the manager never framed the dialog, and every check after it
        // would be meaningless.
        const QString shown = test::shownByTheManager(*dialog);
        ASSERT_FALSE(shown.isEmpty()) << "openbox never framed the dialog";
        const QString allowed = test::windowProperty(shown, "_NET_WM_ALLOWED_ACTIONS");
        // Neither maximise direction may appear among the actions the manager allows.
        for (const char *action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
            EXPECT_FALSE(allowed.contains(QLatin1String(action))) << allowed.toStdString();
        // Motif: close 0x20, minimise 0x08, maximise 0x10; minimise and maximise boxes 0x20 and 0x40.
        const test::MotifHints hints = test::motifHints(shown);
        ASSERT_TRUE(hints.present) << test::windowProperty(shown, "_MOTIF_WM_HINTS").toStdString();
        // 0x20 must be set for the close function; 0x18 is minimise and maximise together, and
        // 0x60 both of their boxes, so all of those bits must be clear.
        EXPECT_TRUE(hints.functions & 0x20u);
        EXPECT_EQ(hints.functions & 0x18u, 0u);
        EXPECT_EQ(hints.decorations & 0x60u, 0u);
        // The window-type property can list more than one atom, so the check looks for the
        // expected one rather than comparing the whole string.
        EXPECT_TRUE(test::windowProperty(shown, "_NET_WM_WINDOW_TYPE").contains(QLatin1String(d.type)))
            << test::windowProperty(shown, "_NET_WM_WINDOW_TYPE").toStdString();
        // Room for the whole title in openbox's bar, beside its icon and three boxes.
        QFont bold = dialog->font();
        bold.setBold(true);
        const int box = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog.get());
        EXPECT_GE(test::framed(shown)->client.width(),
                  QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) + 4 * box);
        // Keeps a screenshot named after the row, such as "dialog-about".
        test::keepScreenshot(QStringLiteral("dialog-") + QLatin1String(d.name));
    }
}

} // namespace
