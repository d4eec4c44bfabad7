#pragma once

#include "support/memorysecretstore.h"

#include "account/accountsettings.h"
#include "stores/settingsstore.h"
#include "platform/subjecttable.h"
#include "platform/textview.h"
#include "app/quillboxapp.h"
#include "support/jobwait.h"
#include "window/frmquillbox.h"

#include <QLineEdit>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Quillbox's window for one account against a real server, on a settings file and a secret store
// of the test's own, with what the tests do to it and read from it. A click here returns when the
// steps it started are over.
class WindowSession
{
public:
    static constexpr int replyTimeoutMs = 10000;   // Dovecot answers a wrong password after 2 s

    WindowSession(const QString &server, const QString &id, const QString &password)
    {
        saveAccount(server, id, password);
        reopen();
    }

    // The account as Save keeps it, its password remembered.
    void saveAccount(const QString &server, const QString &id, const QString &password)
    {
        AccountSettings::Notices notices;
        if (!AccountSettings(store, secrets).save({server, id, password, true, 1}, notices) || !notices.isEmpty())
            qFatal("the settings cannot be written");
    }

    // A new window on the same settings and secrets, as when the program is started again.
    void reopen()
    {
        app.reset();
        app = std::make_unique<QuillboxApp>(store, secrets);
        window = &app->window();
        mailbox().setReplyTimeout(replyTimeoutMs);
        window->show();
    }
    Mailbox &mailbox() const { return app->mailbox(); }
    // Nothing under way in the mailbox, and nothing about to start.
    bool settle(int limitMs = 20000) const
    {
        return QTest::qWaitFor([this] { return !mailbox().isBusy(); }, limitMs);
    }

    QPushButton *button(const char *name) const { return control<QPushButton>(name); }
    SubjectTable *list() const { return control<SubjectTable>("lstHeaders"); }
    // The list's rows as shown, their first column: the subjects.
    int rows() const { return list()->model()->rowCount(); }
    QModelIndex row(int row, int column = 0) const { return list()->model()->index(row, column); }
    QString rowText(int row) const { return this->row(row).data().toString(); }
    QString rowToolTip(int row) const { return this->row(row).data(Qt::ToolTipRole).toString(); }
    bool struck(int row) const { return this->row(row).data(Qt::FontRole).value<QFont>().strikeOut(); }
    int currentRow() const { return list()->currentIndex().row(); }
    int chosenRows() const { return int(list()->selectionModel()->selectedRows().size()); }
    QPoint rowCentre(int row) const { return list()->visualRect(this->row(row)).center(); }
    QString text(const char *name) const
    {
        if (auto *box = control<QLineEdit>(name))
            return box->text();
        return control<TextView>(name)->toPlainText();
    }
    QString log() const { return text("txtStatus"); }
    QStringList subjects() const
    {
        QStringList shown;
        for (int at = 0; at < rows(); ++at)
            shown << rowText(at);
        return shown;
    }

    // A click, and the steps it started over: the mailbox waits for nobody, the tests do.
    void click(const char *name) const
    {
        press(name);
        settle();
    }
    // Only the click, as from inside a wait of the test's own.
    void press(const char *name) const { button(name)->click(); }
    void select(int row) const { list()->setCurrentIndex(this->row(row)); }
    enum class Then { Settle, GoOn };
    void doubleClick(int row, Then then = Then::Settle) const
    {
        select(row);
        QWidget *viewport = list()->viewport();
        const QPoint at = rowCentre(row);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        if (then == Then::Settle)
            settle();
    }
    bool connected() const { return !button("cmdConnect")->isEnabled() && button("cmdDC")->isEnabled(); }
    bool disconnected() const { return button("cmdConnect")->isEnabled() && !button("cmdDC")->isEnabled(); }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("Quillbox.ini"))};
    MemorySecretStore secrets;
    std::unique_ptr<QuillboxApp> app;
    frmQuillbox *window = nullptr;

private:
    template<typename T> T *control(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
};
