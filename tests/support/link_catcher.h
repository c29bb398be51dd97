#pragma once

// Takes the links that the code under test opens through QDesktopServices, so
// that no browser starts:
//   QDesktopServices::setUrlHandler("https", &catcher, "open");
// A test program that uses it lists this header among its sources, for moc.

#include <QList>
#include <QObject>
#include <QUrl>

namespace testsupport {

class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace testsupport
