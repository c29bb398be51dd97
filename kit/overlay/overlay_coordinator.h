#pragma once

// Binds one overlay surface (popup, flyout, dialog, drawer) to a host window as
// a child widget, keeps an optional scrim just below it, follows the host's size
// and death and passes scrim presses to the owner.
//
// Typical use: attachToHost(host); ensureScrim("DialogSmokeScrim"); configure and
// show the scrim; raise(). On close: releaseScrim(false).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "kit/overlay/overlay_scrim.h"

namespace fluent::overlay {

inline constexpr char kOverlaySurfaceProperty[] = "_ombre_kit_overlay_surface";

class OverlayCoordinator : public QObject {
    Q_OBJECT
public:
    explicit OverlayCoordinator(QWidget* surface, QObject* parent = nullptr);
    ~OverlayCoordinator() override;

    void attachToHost(QWidget* host);
    void detachHost();
    // Null without a live host; never shows the scrim.
    OverlayScrim* ensureScrim(const QString& objectName);
    // Scrim first, then the visible surface, so the surface ends directly above it.
    void raise();
    void releaseScrim(bool immediately);
    void layoutScrim();

    QWidget* surface() const { return m_surface; }
    QWidget* host() const { return m_host; }
    OverlayScrim* scrim() const { return m_scrim; }

    // Not used by the coordinator; the popup that owns it reads and writes it.
    bool focusOnOpen() const { return m_focusOnOpen; }
    void setFocusOnOpen(bool focus) { m_focusOnOpen = focus; }

signals:
    void hostGeometryChanged();
    void hostDestroyed();
    void scrimPressed(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptIntoHost(QWidget* widget);

    QPointer<QWidget> m_surface;
    QPointer<QWidget> m_host;
    QPointer<OverlayScrim> m_scrim;
    bool m_focusOnOpen = true;
};

}  // namespace fluent::overlay
