#pragma once

#include "host/result.h"
#include "host/usercontrol.h"

#include <QString>
#include <QVariant>

// The fetch control: fetches a document by URL in the background and hands it to its container
// as text through DocReceived, tagged with the handle that the caller chose. It also stores two
// persisted properties that it uses for nothing else. It shows nothing at run time.
class Urlwick : public UserControl
{
    Q_OBJECT
    Q_CLASSINFO("Enabled",
                "Returns/sets a value that determines whether an object can respond to user-generated events.")
    Q_CLASSINFO("BorderStyle", "Returns/sets the border style for an object.")
    Q_CLASSINFO("FetchURL", "Requests a URL.  Requires a URL and a string handle to \"tag\" the URL.")
    Q_CLASSINFO("CancelURL", "Cancels fetch of URL.")
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(qint16 BorderStyle READ BorderStyle WRITE setBorderStyle)

public:
    using UserControl::UserControl;

    bool Enabled() const;
    void setEnabled(bool New_Enabled);
    qint16 BorderStyle() const;
    void setBorderStyle(qint16 New_BorderStyle);

    // Starts fetching URL under the handle hURL and returns 0 at once; the document arrives later
    // through DocReceived. When the download cannot even be started, the host's error comes back
    // instead of the 0, and no DocReceived follows for the request.
    Result<qint32> FetchURL(const QString &URL, const QString &hURL);

    // Stops the fetch pending under hURL, if there is one, then runs the event pump: handlers,
    // completions included, may run before it returns. Always the empty variant; never fails.
    QVariant CancelURL(const QString &hURL);

signals:
    // A fetch ended: the text and its handle, or an error description and "Failure". Connected
    // handlers run to their end before the signal returns.
    void DocReceived(const QString &Document, const QString &hURL);

private:
    void UserControl_InitProperties() override;
    std::optional<HostError> UserControl_ReadProperties(const PropertyBag &PropBag) override;
    void UserControl_WriteProperties(PropertyBag &PropBag) override;
    void UserControl_AsyncReadComplete(AsyncProperty &AsyncProp) override;

    bool enabled = false;
    qint16 borderStyle = 0;
};
