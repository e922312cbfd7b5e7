// Renders the front panel to a PNG for the documentation, with the chase running
// so that lamps and displays show something.
#include "DeskApplication.h"
#include "NullOutput.h"
#include "TForm1.h"

#include <QApplication>
#include <QPixmap>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: panel_screenshot OUTPUT.png\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zrv::NullOutput port;
    zrv::DeskApplication application(port, 0);
    zrv::TForm1 form(application.control());
    zrv::Desk& desk = application.desk();
    for (int i = 0; i < 5; ++i)
        desk.Button16Click();
    desk.Button2Click();
    desk.ProcessTastatur(1);
    desk.ProcessTastatur(2);
    for (int i = 0; i < 3; ++i)
        desk.zrvTimerTimer();
    desk.Button3Click();
    desk.Button18Click();
    desk.Button18Click();
    desk.Button28Click();
    desk.DefaultHandler(desk.beatMessage(), 1, 1);
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::cerr << "panel_screenshot: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
