/*
 * Writes each content to its target path in batches of FilesPerTurn. start() queues the first
 * batch, and each batch reports progress and queues the next until the list ends or stop() is
 * seen.
 */
#include "window/attachmentsaver.h"

#include "message/savefile.h"

#include <QTimer>

AttachmentSaver::AttachmentSaver(QList<SaveTarget> targets, QList<QByteArray> contents, AskToReplace ask,
                                 QObject *parent)
    : QObject(parent)
    , targets(std::move(targets))
    , contents(std::move(contents))
    , ask(std::move(ask))
{
}

void AttachmentSaver::start()
{
    QTimer::singleShot(0, this, &AttachmentSaver::saveSome);
}

void AttachmentSaver::saveSome()
{
    // next also advances past a file the person declined, so targets and contents stay paired by
    // index.
    for (int i = 0; i < FilesPerTurn && next < targets.size() && !stopped; ++i, ++next) {
        const SaveTarget &target = targets[next];
        if (target.exists && !replaceAll) {
            const Replace answer = ask(target.path);
            // Only YesToAll ends the asking; Yes replaces just this one file.
            replaceAll = answer == Replace::YesToAll;
            if (answer == Replace::No)
                continue;
        }
        if (const std::optional<QString> problem = saveFile(target.path, contents[next]))
            problems << *problem;
        else
            ++written;
    }
    emit progress(next, targets.size());
    if (next < targets.size() && !stopped) {
        QTimer::singleShot(0, this, &AttachmentSaver::saveSome);
        return;
    }
    // After a stop, the files not reached are neither counted as written nor listed as problems.
    emit finished(written, problems);
}
