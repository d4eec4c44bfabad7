#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Urlwick;
struct HostError;

// The test window of the fetch control: a URL and a handle are typed, Go fetches and Cancel gives
// up, and the document that arrives is shown with the handle that came with it. Its state is
// which of Go and Cancel is enabled: Idle (Go) or Fetching (Cancel). The title tells what the
// controls do not: how much of a fetch has arrived, and that a fetch was cancelled.
class frmUrlwick : public QWidget
{
    Q_OBJECT
public:
    explicit frmUrlwick(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void cmdGo_Click();
    void cmdCancel_Click();
    void Urlwick1_DocReceived(const QString &Document, const QString &hURL);
    void Urlwick1_DownloadProgress(const QString &hURL, qint64 bytesReceived);
    void Form_Resize();

    void reportStartFailure(const HostError &error);
    void pressDefaultButton();
    // The plain caption when news is empty.
    void showInTitle(const QString &news);

    // In the order in which the window creates them.
    QPushButton *cmdCancel = nullptr;
    Urlwick *Urlwick1 = nullptr;
    QLineEdit *txtHurl = nullptr;
    QLineEdit *txtURL = nullptr;
    QPlainTextEdit *txtDoc = nullptr;
    QPushButton *cmdGo = nullptr;
    QLabel *lblHurlIn = nullptr;
    QLabel *lblHurlOut = nullptr;
    QLabel *lblURL = nullptr;
    QLabel *lblHurl = nullptr;

    // Shows how much has arrived, once a fetch has taken longer than a moment, and as it goes on.
    QTimer *progressClock = nullptr;
    // The handle that Go sent, and how much has arrived under it.
    QString fetchHandle;
    qint64 bytesArrived = 0;
};
