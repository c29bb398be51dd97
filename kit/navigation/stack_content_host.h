#pragma once

// Holds page widgets of which at most one is shown, and switches between them
// at once or with a short slide of the incoming page. Pages hidden during a
// theme change are re-themed when they next appear. Paints the rounded content
// surface its owner gives it behind the pages.

#include <QColor>
#include <QPoint>
#include <QWidget>
#include <memory>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"
#include "kit/core/widget_ownership.h"

class QParallelAnimationGroup;

namespace fluent::navigation {

class StackContentHostPrivate;

class StackContentHost : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(TransitionEffect transitionEffect READ transitionEffect WRITE setTransitionEffect NOTIFY
                   transitionEffectChanged)
public:
    enum class TransitionEffect { SlideFromLeft = 0, SlideFromBottom = 1 };
    Q_ENUM(TransitionEffect)

    explicit StackContentHost(QWidget* parent = nullptr);
    ~StackContentHost() override;

    // Adds a page at index (0..count; count appends). Without a widget a blank
    // placeholder page fills the slot. Refused (false, nothing changes) for an
    // index out of range, the host itself, one of its ancestors, or a widget
    // already inserted. The host adopts the widget; `ownership` says what
    // happens to it when the host is destroyed.
    bool insertPage(int index, QWidget* widget, WidgetOwnership ownership = WidgetOwnership::Owned);

    int count() const;
    int currentIndex() const;
    // The inserted page at index (null for a blank page or out of range).
    QWidget* page(int index) const;
    // The widget shown for the slot: the page or its blank placeholder.
    QWidget* displayedWidget(int index) const;
    QWidget* currentWidget() const { return displayedWidget(currentIndex()); }
    // Index of an inserted page, -1 when it is not in the host.
    int indexOf(const QWidget* widget) const;

    // Shows the page at index (out of range: none). The sign of `direction`
    // picks the side the page comes from; `animate` asks for a slide.
    void setCurrentIndex(int index, int direction = 0, bool animate = true);

    bool isBusy() const;

    TransitionEffect transitionEffect() const;
    void setTransitionEffect(TransitionEffect effect);

    // The host's own animation switch (on by default). Switching it off ends a
    // running slide at once.
    bool animationEnabled() const;
    void setAnimationEnabled(bool enabled);

    // Surface painted behind the pages (the navigation view's content frame).
    void setFrameSurface(const QColor& fill, double cornerRadius, const QColor& border);
    QColor frameFillColor() const;
    QColor frameBorderColor() const;
    double frameCornerRadius() const;

    // Where a slide with this direction starts, relative to the host's top-left.
    QPoint slideOffset(int direction) const;

    void onThemeChanged() override;

    QParallelAnimationGroup* transitionGroupForTesting() const;

signals:
    void currentIndexChanged(int index);
    void busyChanged(bool busy);
    void transitionEffectChanged(fluent::navigation::StackContentHost::TransitionEffect effect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class StackContentHostPrivate;
    std::unique_ptr<StackContentHostPrivate> const d;
};

// Slide start offset for a host of the given size: a fraction 0.28 of the width
// (from the left) or of the height (from below), at least 1 px; the sign of
// `direction` (negative: the other side) picks the side.
QPoint stackSlideOffset(StackContentHost::TransitionEffect effect, const QSize& hostSize, int direction);

}  // namespace fluent::navigation
