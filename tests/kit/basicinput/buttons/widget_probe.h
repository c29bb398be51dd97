#pragma once

// Small tools for widget tests: synthetic input, a spy on a property's notify
// signal, and pixel checks against theme colours.

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "tests/support/test_env.h"

namespace fluent::testing {

// A spy on the notify signal of a property, found by name (invalid when it has none).
class NotifySpy : public QSignalSpy {
public:
    NotifySpy(QObject* object, const char* property) : QSignalSpy(object, notifySignal(object, property)) {}

private:
    static QMetaMethod notifySignal(QObject* object, const char* property) {
        const QMetaObject* mo = object->metaObject();
        return mo->property(mo->indexOfProperty(property)).notifySignal();
    }
};

// Stands in for the desktop's URL handler for one scheme.
class UrlSink : public QObject {
    Q_OBJECT
public:
    explicit UrlSink(const QString& scheme) : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlSink() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};

inline void press(QWidget* w, QPoint pos) {
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
}
inline void release(QWidget* w, QPoint pos) {
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}
inline void click(QWidget* w) {
    press(w, w->rect().center());
    release(w, w->rect().center());
}
inline void key(QWidget* w, int k, QEvent::Type type) {
    QKeyEvent event(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &event);
}
inline void tapKey(QWidget* w, int k) {
    key(w, k, QEvent::KeyPress);
    key(w, k, QEvent::KeyRelease);
}
// What Qt does when the pointer enters or leaves: the attribute the painters read, plus the event.
inline void hover(QWidget* w, bool inside) {
    w->setAttribute(Qt::WA_UnderMouse, inside);
    if (inside) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))));
        QApplication::sendEvent(w, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
}
inline void focusIn(QWidget* w, Qt::FocusReason reason) {
    QFocusEvent event(QEvent::FocusIn, reason);
    QApplication::sendEvent(w, &event);
}

// What the widget itself paints, over transparency (grab() would add a window's background).
inline QImage render(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The premultiplied pixel that `layers` give when painted over transparency, in order.
inline QRgb composite(std::initializer_list<QColor> layers) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (const QColor& c : layers)
        if (c.isValid()) p.fillRect(QRect(0, 0, 1, 1), c);
    p.end();
    return image.pixel(0, 0);
}

inline bool near(QRgb a, QRgb b, int tolerance = 2) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

inline QString rgbaText(QRgb c) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// True when some pixel inside `area` matches `expected`.
inline bool containsPixel(const QImage& image, const QRect& area, QRgb expected, int tolerance = 3) {
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(image.pixel(x, y), expected, tolerance)) return true;
    return false;
}

inline int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
           std::abs(qAlpha(a) - qAlpha(b));
}

// Thin antialiased marks rarely cover a whole pixel: true when the pixel of
// `area` that differs most from `base` has gone at least half way to `ink`.
inline bool showsInk(const QImage& image, const QRect& area, QRgb base, QRgb ink) {
    const QRect r = area & image.rect();
    QRgb best = base;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (distance(image.pixel(x, y), base) > distance(best, base)) best = image.pixel(x, y);
    return distance(base, ink) > 0 && distance(best, ink) * 2 <= distance(base, ink);
}

}  // namespace fluent::testing
