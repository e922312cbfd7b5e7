#include "Tform2.h"

#include "ArrowScrollBar.h"
#include "KetraLogo.h"
#include "LampWidget.h"
#include "PanelFont.h"
#include "SpectrumGraph.h"
#include "UpDown.h"
#include "VirtualKey.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

namespace zrv {

namespace {

QFrame* makeBevel(const char* name, QRect geometry, QWidget* parent) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(geometry);
    bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bevel;
}

QLineEdit* makeEdit(const char* name, QRect geometry, const char* hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    edit->setMaxLength(3);
    edit->setFont(panelFont(13));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0, 0, 128));
    palette.setColor(QPalette::Text, Qt::white);
    edit->setPalette(palette);
    edit->setToolTip(QString::fromLatin1(hint));
    return edit;
}

QScrollBar* makeScrollBar(const char* name, QRect geometry, int minimum, const char* hint,
                          QWidget* parent) {
    auto* bar = new ArrowScrollBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(geometry);
    bar->setRange(minimum, 200);
    bar->setValue(minimum);
    bar->setSingleStep(1);
    // Part of the tab order, as on the original panel.
    bar->setFocusPolicy(Qt::StrongFocus);
    // The original bar had no page: a click on the track moves it by one, like an arrow.
    bar->setPageStep(1);
    bar->setToolTip(QString::fromLatin1(hint));
    return bar;
}

UpDown* makeUpDown(const char* name, QRect geometry, QLineEdit* buddy, int minimum, int maximum,
                   int increment, QWidget* parent) {
    auto* upDown = new UpDown(buddy, minimum, maximum, increment, minimum, parent);
    upDown->setObjectName(QString::fromLatin1(name));
    upDown->setGeometry(geometry);
    return upDown;
}

std::uint16_t virtualKeyFromQt(int key) {
    switch (key) {
    case Qt::Key_Left:
        return kKeyLeft;
    case Qt::Key_Up:
        return kKeyUp;
    case Qt::Key_Right:
        return kKeyRight;
    case Qt::Key_Down:
        return kKeyDown;
    default:
        break;
    }
    // Qt numbers letters and digits by their upper-case character, as the original platform did.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint16_t>(key);
    return 0;
}

} // namespace

Tform2::Tform2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form2"));
    setWindowTitle(QStringLiteral("Beat Detection"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    // Closing the panel ends its use, not the player that hosts it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(panelFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    makeBevel("Bevel1", QRect(3, 4, 210, 142), this);
    makeBevel("Bevel2", QRect(3, 144, 210, 57), this);
    makeBevel("Bevel3", QRect(213, 4, 60, 141), this);
    makeBevel("Bevel4", QRect(213, 144, 60, 57), this);

    graph_ = new SpectrumGraph(this);
    graph_->setObjectName(QStringLiteral("graph"));
    graph_->move(5, 8);
    graph_->setToolTip(QStringLiteral("WinAmp Spectrum"));

    scrollBar2_ = makeScrollBar("ScrollBar2", QRect(8, 152, 201, 17), 0, "left Position", this);
    scrollBar3_ = makeScrollBar("ScrollBar3", QRect(8, 176, 201, 17), 5, "Width", this);

    edit1_ = makeEdit("Edit1", QRect(216, 8, 33, 24), "", this);
    edit1_->setText(QStringLiteral("000"));
    led1_ = new LampWidget(this, LampWidget::Color::Red);
    led1_->setObjectName(QStringLiteral("LED1"));
    led1_->move(253, 13);

    auto* edit2 = makeEdit("Edit2", QRect(216, 40, 33, 24), "desired BPM", this);
    upDown1_ = makeUpDown("UpDown1", QRect(249, 40, 17, 24), edit2, 60, 420, 60, this);
    auto* edit3 = makeEdit("Edit3", QRect(216, 72, 33, 24), "Resolution", this);
    upDown2_ = makeUpDown("UpDown2", QRect(249, 72, 16, 24), edit3, 1, 5, 1, this);
    auto* edit4 = makeEdit("Edit4", QRect(216, 104, 33, 24), "Spectrum Refresh [ms]", this);
    upDown3_ = makeUpDown("UpDown3", QRect(249, 104, 16, 24), edit4, 25, 100, 1, this);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(218, 148, KetraLogo::kSize, KetraLogo::kSize);
    image1->setAlignment(Qt::AlignCenter);
    image1->setPixmap(KetraLogo::draw());

    QWidget* const tabOrder[] = {scrollBar2_, scrollBar3_, edit2,    upDown1_, edit1_,
                                 edit3,       edit4,       upDown2_, upDown3_};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    scrollBar2_->setFocus();

    // Connected last: setting the start positions above is no change by the user.
    connect(scrollBar2_, &QScrollBar::valueChanged, this,
            [this](int left) { emit ScrollBar2Change(left, scrollBar3_->value()); });
    connect(scrollBar3_, &QScrollBar::valueChanged, this,
            [this](int width) { emit ScrollBar3Change(width); });
}

void Tform2::showAndRaise() {
    show();
    raise();
    activateWindow();
}

void Tform2::closePanel() {
    close();
}

void Tform2::showFrame(const Raster& picture) {
    graph_->showFrame(picture);
}

void Tform2::setBeatLampLit(bool lit) {
    led1_->setLit(lit);
}

void Tform2::showMeasuredTempo(const std::string& text) {
    edit1_->setText(QString::fromStdString(text));
}

int Tform2::desiredTempoBpm() const {
    return upDown1_->position();
}

int Tform2::regulationStep() const {
    return upDown2_->position();
}

int Tform2::refreshPeriodMs() const {
    return upDown3_->position();
}

void Tform2::keyPressEvent(QKeyEvent* event) {
    if (const std::uint16_t key = virtualKeyFromQt(event->key()))
        emit FormKeyDown(key);
    QWidget::keyPressEvent(event);
}

} // namespace zrv
