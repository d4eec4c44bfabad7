#pragma once

#include <QStatusBar>
#include <QString>

class QLabel;

// The line at the bottom of the window: what is happening now, what has just been done, or why the
// last action failed, in plain words. Each replaces what was shown, so a failure stays until the
// next action or its result takes its place. A failure is shown with a warning sign. A text too
// long for the line is shortened in its middle and shown whole in its tool tip; it never makes
// the window wider.
class StatusLine : public QStatusBar
{
    Q_OBJECT
public:
    enum class Kind { Nothing, Activity, Done, Failure };

    explicit StatusLine(QWidget *parent = nullptr);

    void showActivity(const QString &text);
    void showDone(const QString &text);
    void showFailure(const QString &text);
    void clear();

    // What is shown, whole, and of which kind.
    QString text() const { return shown; }
    Kind kind() const { return shownKind; }

    // The words for what happens most, with the locale's digit grouping.
    static QString connectingTo(const QString &server);
    static QString listing(qint64 listed, qint64 count);
    static QString savedTo(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void present(Kind kind, const QString &text);
    void fitText();

    QLabel *warning = nullptr;
    QLabel *message = nullptr;
    QString shown;
    Kind shownKind = Kind::Nothing;
};
