// The yardstick for Urlwick's fetch: the least a Qt program does to fetch a document as text,
// QNetworkAccessManager's get and, once it has finished, all its bytes decoded as UTF-8. Timed
// from the request until the text is there; prints one line of JSON.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qnam_fetch URL\n");
        return 1;
    }
    QNetworkAccessManager network;
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(QString::fromLocal8Bit(argv[1]))));
    QString text;
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        text = QString::fromUtf8(reply->readAll());
        QCoreApplication::exit(reply->error() == QNetworkReply::NoError ? 0 : 1);
    });
    if (QCoreApplication::exec() != 0) {
        std::fprintf(stderr, "qnam_fetch: %s\n", qPrintable(reply->errorString()));
        return 1;
    }
    const QJsonObject result{{QStringLiteral("fetch_s"), double(clock.nsecsElapsed()) / 1e9},
                             {QStringLiteral("chars"), text.size()}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
