#include "frmurlwick.h"

#include "control/urlwick.h"
#include "host/eventpump.h"
#include "host/propertybag.h"
#include "layout/resizerule.h"
#include "layout/twips.h"
#include "window/typedurl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A fetch that takes longer than this shows in the title how much has arrived, renewed as often.
constexpr auto ProgressInterval = 500ms;

void place(QWidget *control, const QString &name, const QString &accessibleName,
           const QRect &geometry)
{
    control->setObjectName(name);
    control->setAccessibleName(accessibleName);
    control->setGeometry(geometry);
}

QLabel *newLabel(const QString &caption, QWidget *window)
{
    auto *label = new QLabel(caption, window);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A caption wider than its label's designed width (in a larger font, or in another language)
// widens the label to the left: its right edge stays at the box it names.
void fitCaption(QLabel *label)
{
    const int right = label->geometry().right();
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    label->move(right - label->width() + 1, label->y());
}

bool isPlainEnter(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
            && modifiers == Qt::NoModifier;
}

} // namespace

frmUrlwick::frmUrlwick(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"frmUrlwick"_s);
    showInTitle({});
    move(Twips::toPixels(1080), Twips::toPixels(2070));
    resize(Twips::toPixels(9015), Twips::toPixels(6465));
    // The controls' sizes were drawn for 8-point type; larger type would not fit the captions.
    QFont designFont = font();
    designFont.setPointSize(8);
    setFont(designFont);

    cmdCancel = new QPushButton(tr("&Cancel"), this);
    place(cmdCancel, u"cmdCancel"_s, tr("Cancel"), Twips::toPixels(2280, 5880, 1215, 495));
    cmdCancel->setAccessibleDescription(tr("Gives up the fetch in progress"));
    cmdCancel->setEnabled(false);
    // A focused Cancel takes Enter for itself, as any focused button does.
    cmdCancel->setAutoDefault(true);

    // Created from its saved properties, which hold neither key.
    Urlwick1 = new Urlwick(this);
    Urlwick1->setObjectName(u"Urlwick1"_s);
    if (const std::optional<HostError> failure = Urlwick1->load(PropertyBag()))
        qWarning("Urlwick1: %s", qUtf8Printable(failure->description));
    connect(Urlwick1, &Urlwick::DocReceived, this, &frmUrlwick::Urlwick1_DocReceived,
            Qt::DirectConnection);
    connect(Urlwick1, &Urlwick::downloadProgress, this, &frmUrlwick::Urlwick1_DownloadProgress);

    txtHurl = new QLineEdit(u"yada yada"_s, this);
    place(txtHurl, u"txtHurl"_s, tr("Handle sent with the request (hURL out)"),
          Twips::toPixels(7200, 5400, 1695, 375));

    txtURL = new QLineEdit(u"https://example.com/"_s, this);
    place(txtURL, u"txtURL"_s, tr("URL to fetch"), Twips::toPixels(1440, 5400, 4575, 375));

    txtDoc = new QPlainTextEdit(this);
    place(txtDoc, u"txtDoc"_s, tr("Fetched document"), Twips::toPixels(120, 120, 5055, 4215));
    txtDoc->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDoc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDoc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDoc->setTabChangesFocus(true);
    // Enter in the document box presses the default button, as in every other box.
    txtDoc->installEventFilter(this);

    cmdGo = new QPushButton(tr("&Go"), this);
    place(cmdGo, u"cmdGo"_s, tr("Go"), Twips::toPixels(840, 5880, 1215, 495));
    cmdGo->setAccessibleDescription(tr("Fetches the URL under the handle"));
    cmdGo->setDefault(true);

    lblHurlIn = newLabel(tr("hURL (in):"), this);
    place(lblHurlIn, u"lblHurlIn"_s, lblHurlIn->text(), Twips::toPixels(6360, 6120, 855, 255));
    fitCaption(lblHurlIn);

    lblHurlOut = newLabel(tr("hURL (out):"), this);
    place(lblHurlOut, u"lblHurlOut"_s, lblHurlOut->text(), Twips::toPixels(6360, 5520, 855, 255));
    lblHurlOut->setBuddy(txtHurl);
    fitCaption(lblHurlOut);

    lblURL = newLabel(tr("Location URL:"), this);
    place(lblURL, u"lblURL"_s, lblURL->text(), Twips::toPixels(120, 5520, 1215, 255));
    lblURL->setBuddy(txtURL);
    fitCaption(lblURL);

    lblHurl = newLabel(QString(), this);
    place(lblHurl, u"lblHurl"_s, tr("Handle received with the document (hURL in)"),
          Twips::toPixels(7200, 6000, 1695, 375));
    lblHurl->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    connect(cmdGo, &QPushButton::clicked, this, &frmUrlwick::cmdGo_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUrlwick::cmdCancel_Click);

    progressClock = new QTimer(this);
    progressClock->setInterval(ProgressInterval);
    connect(progressClock, &QTimer::timeout, this, [this] {
        showInTitle(tr("%1 received").arg(QLocale().formattedDataSize(bytesArrived)));
    });

    // Labels take no focus, so of the tab order only the boxes and buttons remain.
    setTabOrder(cmdGo, txtDoc);
    setTabOrder(txtDoc, txtURL);
    setTabOrder(txtURL, txtHurl);
    setTabOrder(txtHurl, cmdCancel);
    cmdGo->setFocus();
}

void frmUrlwick::cmdGo_Click()
{
    txtDoc->setPlainText(QString());
    cmdGo->setEnabled(false);
    cmdCancel->setEnabled(true);
    showInTitle({});
    fetchHandle = txtHurl->text();
    bytesArrived = 0;
    // A URL typed without a scheme is read as the person means it.
    const Result<qint32> fetched = Urlwick1->FetchURL(typedUrl(txtURL->text()), fetchHandle);
    if (!fetched) {
        reportStartFailure(fetched.error());
        return;
    }
    // Started before the pump, which may deliver the document at once and stop it again.
    progressClock->start();
    EventPump::run();
}

void frmUrlwick::cmdCancel_Click()
{
    const QString handle = txtHurl->text();
    Urlwick1->CancelURL(handle);
    cmdCancel->setEnabled(false);
    cmdGo->setEnabled(true);
    // The controls only turn back, as after any fetch: the title says it was a cancel.
    progressClock->stop();
    showInTitle(tr("fetch of \"%1\" cancelled").arg(handle));
}

void frmUrlwick::Urlwick1_DocReceived(const QString &Document, const QString &hURL)
{
    txtDoc->setPlainText(Document);
    lblHurl->setText(hURL);
    cmdGo->setEnabled(true);
    cmdCancel->setEnabled(false);
    progressClock->stop();
    showInTitle({});
}

void frmUrlwick::Urlwick1_DownloadProgress(const QString &hURL, qint64 bytesReceived)
{
    if (hURL == fetchHandle)
        bytesArrived = bytesReceived;
}

void frmUrlwick::Form_Resize()
{
    WindowShowState state = WindowShowState::Normal;
    if (isMinimized())
        state = WindowShowState::Minimized;
    else if (isMaximized() || isFullScreen())
        state = WindowShowState::Maximized;
    const int frameHeight = frameGeometry().height() - height();
    const WindowSize size{float(Twips::fromPixels(frameGeometry().height())),
                          float(Twips::fromPixels(width())), float(Twips::fromPixels(height())),
                          state};

    const ResizeAction action = resizeRule(size);
    if (const auto *layout = std::get_if<RowsLayout>(&action)) {
        txtDoc->setGeometry(0, 0, Twips::toPixels(layout->documentWidth),
                            Twips::toPixels(layout->documentHeight));
        for (QWidget *control : std::initializer_list<QWidget *>{lblURL, txtURL, lblHurlOut, txtHurl})
            control->move(control->x(), Twips::toPixels(layout->upperRowTop));
        for (QWidget *control : std::initializer_list<QWidget *>{cmdGo, cmdCancel, lblHurlIn, lblHurl})
            control->move(control->x(), Twips::toPixels(layout->lowerRowTop));
    } else if (const auto *snap = std::get_if<SnapOuterHeight>(&action)) {
        // Pixels are whole: take the least outer height that reaches the snapped height, so the
        // window ends up taller than the limit. The resize that follows lays it out.
        const int outerPixels = int(std::ceil(snap->outerHeight / Twips::PerPixel));
        resize(width(), outerPixels - frameHeight);
    }
}

void frmUrlwick::reportStartFailure(const HostError &error)
{
    // The fetch never started, so no DocReceived will end it: back to Idle, and say why.
    cmdGo->setEnabled(true);
    cmdCancel->setEnabled(false);
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), error.description,
                                QMessageBox::Ok, this);
    box->setObjectName(u"startFailure"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void frmUrlwick::showInTitle(const QString &news)
{
    setWindowTitle(news.isEmpty() ? u"Urlwick"_s : u"Urlwick - %1"_s.arg(news));
}

// A window that is not a dialog has no default and cancel buttons of its own: Enter and Esc that
// no focused control took arrive here.
void frmUrlwick::keyPressEvent(QKeyEvent *event)
{
    if (isPlainEnter(*event)) {
        pressDefaultButton();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cmdCancel->isEnabled())
            cmdCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmUrlwick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtDoc && event->type() == QEvent::KeyPress
        && isPlainEnter(*static_cast<QKeyEvent *>(event))) {
        pressDefaultButton();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmUrlwick::pressDefaultButton()
{
    if (cmdGo->isEnabled())
        cmdGo->click();
}

void frmUrlwick::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmUrlwick::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Form_Resize();
}

void frmUrlwick::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}
