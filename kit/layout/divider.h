#pragma once

// A thin separator line, horizontal or vertical, with insets at both ends. The
// colour follows the theme's divider stroke unless a fixed colour is set. It
// never takes mouse input.

#include <QColor>
#include <QWidget>

#include "kit/core/fluent_element.h"
#include "kit/core/qml_plus.h"

namespace fluent::layout {

class Divider : public QWidget, public FluentElement, public QMLPlus {
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(int leadingInset READ leadingInset WRITE setLeadingInset NOTIFY leadingInsetChanged)
    Q_PROPERTY(int trailingInset READ trailingInset WRITE setTrailingInset NOTIFY trailingInsetChanged)
    Q_PROPERTY(double thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit Divider(QWidget* parent = nullptr);
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~Divider() override;

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    // Lengths in px at the start and the end of the line; negative becomes 0.
    int leadingInset() const { return m_leadingInset; }
    void setLeadingInset(int inset);
    int trailingInset() const { return m_trailingInset; }
    void setTrailingInset(int inset);

    // Line thickness in px; negative becomes 0 (nothing is painted).
    double thickness() const { return m_thickness; }
    void setThickness(double thickness);

    // Invalid: the theme's divider stroke.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The colour the next paint uses (invalid or transparent: nothing painted).
    QColor effectiveColor() const;
    // The line in widget coordinates; empty when nothing is painted.
    QRectF lineRect() const;
    // True when the divider sits directly on a see-through window backdrop
    // (no kit surface between), so it must clear what lies beneath.
    bool sitsOnBackdrop() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void onThemeChanged() override;

signals:
    void orientationChanged(Qt::Orientation orientation);
    void leadingInsetChanged(int inset);
    void trailingInsetChanged(int inset);
    void thicknessChanged(double thickness);
    void colorChanged(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applySizePolicy();
    int crossExtent() const;

    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_leadingInset = 0;
    int m_trailingInset = 0;
    double m_thickness = 1.0;
    QColor m_color;
};

}  // namespace fluent::layout
