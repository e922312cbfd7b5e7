#include "TForm1.h"

#include "BevelFrame.h"
#include "HoldButton.h"
#include "LampWidget.h"
#include "LedLabelWidget.h"
#include "PanelFont.h"
#include "SegmentDisplay.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <cassert>

namespace zrv {

namespace {

struct BoxSpec {
    const char* name;
    int left, top, width, height;
};

struct LabelSpec {
    const char* name;
    int left, top;
    const char* text;
};

struct ButtonSpec {
    const char* name;
    int left, top;
    const char* caption;
    bool bigFont;
    bool held; // acts while held down, has no click
};

struct LampSpec {
    const char* name;
    int left, top;
};

struct DisplaySpec {
    const char* name;
    int left, top, width, height, places;
};

constexpr BoxSpec kBevels[] = {
    {"Bevel16", 8, 8, 465, 273},    {"Bevel4", 16, 16, 161, 209},  {"Bevel1", 24, 24, 49, 49},
    {"Bevel2", 24, 80, 49, 49},     {"Bevel3", 24, 136, 49, 81},   {"Bevel7", 16, 232, 161, 41},
    {"Bevel5", 184, 16, 65, 105},   {"Bevel6", 184, 128, 65, 65},  {"Bevel8", 184, 200, 137, 73},
    {"Bevel9", 256, 16, 65, 105},   {"Bevel10", 256, 128, 65, 65}, {"Bevel11", 328, 16, 65, 105},
    {"Bevel12", 328, 128, 65, 65},  {"Bevel15", 400, 16, 65, 73},  {"Bevel13", 400, 96, 65, 105},
    {"Bevel14", 328, 200, 137, 73},
};

constexpr LabelSpec kLabels[] = {
    {"Label1", 30, 32, "SPEED"},
    {"Label2", 33, 88, "PROG"},
    {"Label3", 34, 160, "AUTO-"},
    {"Label4", 27, 176, "SWITCH"},
    {"Label12", 48, 237, "OUTPUT MONITOR"},
    {"Label5", 192, 24, "S"},
    {"Label6", 192, 37, "P"},
    {"Label7", 192, 50, "E"},
    {"Label8", 192, 63, "E"},
    {"Label9", 192, 75, "D"},
    {"Label11", 201, 136, "AUTO"},
    {"Label10", 198, 176, "SPEED"},
    {"Label13", 194, 213, "PROFESSIONAL"},
    {"Label14", 194, 229, "LIGHTING SYSTEM"},
    {"Label16", 266, 253, "ZRV-1200"},
    // Single letters sit in one column; narrow letters a little to the right.
    {"Label17", 266, 21, "I"},
    {"Label18", 264, 31, "N"},
    {"Label19", 264, 42, "V"},
    {"Label20", 265, 54, "E"},
    {"Label21", 264, 65, "R"},
    {"Label22", 265, 76, "S"},
    {"Label23", 276, 136, "MAN"},
    {"Label24", 267, 176, "INVERS"},
    {"Label25", 336, 20, "D"},
    {"Label26", 338, 31, "I"},
    {"Label27", 336, 42, "R"},
    {"Label28", 337, 54, "E"},
    {"Label29", 336, 65, "C"},
    {"Label30", 337, 76, "T"},
    {"Label31", 348, 136, "MAN"},
    {"Label32", 331, 176, "DIRECTION"},
    {"Label33", 402, 109, "BLACK OUT"},
    {"Label34", 417, 157, "FLASH"},
    {"Label35", 338, 205, "A"},
    {"Label36", 338, 217, "U"},
    {"Label37", 338, 230, "D"},
    {"Label38", 340, 243, "I"},
    {"Label39", 338, 255, "O"},
};

// In tab order. FLASH (Button25) has no click; it is wired separately.
constexpr ButtonSpec kButtons[] = {
    {"Button1", 38, 48, "", false, false},      {"Button2", 38, 104, "", false, false},
    {"Button3", 38, 192, "", false, false},     {"Button4", 86, 96, "&1", false, false},
    {"Button5", 118, 96, "&2", false, false},   {"Button6", 150, 96, "&3", false, false},
    {"Button7", 86, 128, "&4", false, false},   {"Button8", 118, 128, "&5", false, false},
    {"Button9", 150, 128, "&6", false, false},  {"Button10", 86, 160, "&7", false, false},
    {"Button11", 118, 160, "&8", false, false}, {"Button12", 150, 160, "&9", false, false},
    {"Button13", 86, 192, "&0", false, false},  {"Button14", 150, 192, "N", false, false},
    {"Button15", 190, 96, "-", true, false},    {"Button16", 222, 96, "+", true, false},
    {"Button17", 190, 152, "", true, false},    {"Button18", 294, 96, "+", true, false},
    {"Button19", 262, 96, "-", true, false},    {"Button20", 262, 152, "", true, false},
    {"Button21", 366, 96, "+", true, false},    {"Button22", 334, 96, "-", true, false},
    {"Button23", 334, 152, "", true, false},    {"Button24", 406, 128, "", true, false},
    {"Button25", 406, 176, "X", true, true},    {"Button28", 420, 210, "+", true, false},
    {"Button29", 420, 242, "-", true, false},
};

constexpr LampSpec kLamps[] = {
    {"LED1", 43, 144},    {"LED2", 224, 155},   {"LED3", 296, 155},  {"LED4", 368, 155},
    {"LED5", 440, 131},   {"LED6", 440, 179},   {"zrvch1", 34, 254}, {"zrvch2", 50, 254},
    {"zrvch3", 66, 254},  {"zrvch4", 82, 254},  {"zrvch5", 98, 254}, {"zrvch6", 114, 254},
    {"zrvch7", 130, 254}, {"zrvch8", 146, 254},
};

constexpr DisplaySpec kDisplays[] = {
    {"IAeverLiquidIndicator1", 100, 32, 57, 49, 2},  {"IAeverLiquidIndicator2", 204, 32, 35, 49, 1},
    {"IAeverLiquidIndicator3", 276, 32, 35, 49, 1},  {"IAeverLiquidIndicator4", 348, 32, 35, 49, 1},
    {"IAeverLiquidIndicator5", 364, 212, 35, 49, 1},
};

constexpr int kButtonSize = 20;
constexpr int kLedLabelHeight = 17;

} // namespace

TForm1::TForm1(DeskControl& control, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      control_(control) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFixedSize(kClientWidth, kClientHeight);
    move(274, 153);
    setFont(panelFont(11));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    createControls();
    // The desk has run FormCreate already: show its panel as it is, then every change.
    mirroring_ = control_.panel().subscribe([this](const std::string& name) { mirror(name); });
    mirrorAll();
    connectButtons();
    setTabOrder();
    addHotkeys();
}

void TForm1::addHotkeys() {
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* flash = new QAction(QStringLiteral("Hold X: FLASH"), this);
    flash->setEnabled(false); // held, not triggered: see keyPressEvent
    addAction(flash);
    const struct {
        const char* text;
        Qt::Key key;
        DeskCommand command;
    } actions[] = {
        {"BLACK OUT", Qt::Key_B, *DeskCommand::clickOf("blackout")},
        {"Follow the beat", Qt::Key_F, DeskCommand::follow()},
        {"Next program", Qt::Key_N, *DeskCommand::clickOf("next")},
    };
    for (const auto& a : actions) {
        auto* action = new QAction(QString::fromLatin1(a.text), this);
        action->setShortcut(QKeySequence(a.key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
                [this, command = a.command] { control_.run(command); });
        addAction(action);
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_X && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat() && !keyFlash_) {
            keyFlash_ = true;
            control_.run(DeskCommand::flash(true));
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_X && !event->isAutoRepeat()) {
        releaseKeyFlash();
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// A window that loses the keyboard never hears the key's release: the flash must not stay on.
void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseKeyFlash();
    QWidget::changeEvent(event);
}

void TForm1::releaseKeyFlash() {
    if (!keyFlash_)
        return;
    keyFlash_ = false;
    control_.run(DeskCommand::flash(false));
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    for (const auto& b : kBevels) {
        auto* bevel = new BevelFrame(this);
        bevel->setObjectName(QString::fromLatin1(b.name));
        bevel->setGeometry(b.left, b.top, b.width, b.height);
    }
    for (const auto& l : kLabels) {
        auto* label = new QLabel(QString::fromLatin1(l.text), this);
        label->setObjectName(QString::fromLatin1(l.name));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(255, 255, 0));
        if (std::string_view(l.name) == "Label33") {
            p.setColor(QPalette::Window, QColor(128, 0, 0));
            label->setAutoFillBackground(true);
        }
        label->setPalette(p);
        label->move(l.left, l.top);
        label->adjustSize();
    }
    for (const auto& d : kDisplays) {
        auto* display = new SegmentDisplay(d.places, this);
        display->setObjectName(QString::fromLatin1(d.name));
        display->setGeometry(d.left, d.top, d.width, d.height);
        displays_.emplace(d.name, display);
    }
    for (const auto& l : kLamps) {
        auto* lamp = new LampWidget(this, LampWidget::Color::Red);
        lamp->setObjectName(QString::fromLatin1(l.name));
        lamp->move(l.left, l.top);
        lamps_.emplace(l.name, lamp);
    }
    const struct {
        const char* name;
        int top;
        const char* caption;
    } ledLabels[] = {{"LEDLabel1", 26, "POWER"}, {"LEDLabel2", 58, "AUDIO"}};
    for (const auto& l : ledLabels) {
        auto* led =
            new LedLabelWidget(QString::fromLatin1(l.caption), LampWidget::Color::Green, this);
        led->setObjectName(QString::fromLatin1(l.name));
        led->setGeometry(404, l.top, 57, kLedLabelHeight);
        ledLabels_.emplace(l.name, led);
    }
    QPalette face = palette();
    face.setColor(QPalette::Button, QColor(192, 192, 192));
    face.setColor(QPalette::ButtonText, Qt::black);
    for (const auto& b : kButtons) {
        const QString caption = QString::fromLatin1(b.caption);
        QPushButton* button =
            b.held ? new HoldButton(caption, this) : new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setGeometry(b.left, b.top, kButtonSize, kButtonSize);
        button->setFont(panelFont(b.bigFont ? 19 : 11));
        button->setPalette(face);
        button->setAutoDefault(false);
        buttons_.emplace(b.name, button);
    }
}

void TForm1::connectButtons() {
    for (const auto& b : kButtons) {
        if (b.held)
            continue;
        const auto click = DeskCommand::clickOf(b.name);
        assert(click && "a button of the window that the desk does not know");
        connect(buttons_.at(b.name), &QPushButton::clicked, this,
                [this, command = *click] { control_.run(command); });
    }
    auto* flash = static_cast<HoldButton*>(buttons_.at("Button25"));
    flash->setHandlers([this] { control_.run(DeskCommand::flash(true)); },
                       [this] { control_.run(DeskCommand::flash(false)); });
}

void TForm1::setTabOrder() {
    QWidget* previous = nullptr;
    for (const auto& b : kButtons) {
        QWidget* next = buttons_.at(b.name);
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void TForm1::mirror(const std::string& component) {
    const Panel& panel = control_.panel();
    if (auto it = lamps_.find(component); it != lamps_.end()) {
        it->second->setLit(panel.lamp(component)->Lit());
    } else if (auto led = ledLabels_.find(component); led != ledLabels_.end()) {
        led->second->setLit(panel.lamp(component)->Lit());
    } else if (auto d = displays_.find(component); d != displays_.end()) {
        d->second->setIndicatorstring(
            QString::fromStdString(panel.display(component)->Indicatorstring()));
    } else {
        assert(false && "panel component without a widget");
    }
}

void TForm1::mirrorAll() {
    for (const auto& [name, widget] : lamps_)
        mirror(name);
    for (const auto& [name, widget] : ledLabels_)
        mirror(name);
    for (const auto& [name, widget] : displays_)
        mirror(name);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A second request while the first one waits out its half second changes nothing.
    if (closing_) {
        event->ignore();
        return;
    }
    closing_ = true;
    bool canClose = false;
    control_.desk().FormCloseQuery(canClose);
    event->setAccepted(canClose);
    if (canClose)
        emit closed();
}

} // namespace zrv
