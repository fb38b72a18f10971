// Takes the screenshots of the call window with a client loaded and of the message view with an HTML text.
//   APPDATA=<dir with "Ardena II/ardena.ini" naming a demo database whose English e-mail text is HTML>
//   xvfb-run -s "-screen 0 1280x800x24" client_screenshots docs
#include "desk/core/frmArdena.h"
#include "desk/core/frmPreview.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ardena"));
    MessageBox::script();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    frmArdena window;
    if (!window.Form_Load(QStringLiteral("/forcecon 0891234505 0307654321")))
        return 1;
    window.show();
    window.cmbYouvebeen->setCurrentIndex(1);
    window.txtMoreinfos->setPlainText(QStringLiteral("Customer number: G-2231, printer on floor 3 is down"));
    bool saved = false;
    QTimer::singleShot(1000, [&] {
        saved = window.grab().save(out.filePath(QStringLiteral("call-window-client.png")));
        window.cmdPreview_Click();
        QTimer::singleShot(1000, [&] {
            frmPreview *preview = frmPreview::Loaded();
            saved
                = saved && preview && preview->grab().save(out.filePath(QStringLiteral("preview-html.png")));
            QApplication::quit();
        });
    });
    QApplication::exec();
    return saved ? 0 : 1;
}
