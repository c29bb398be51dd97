#pragma once

// One wheel of a picker flyout: seven rows (the selected item in the middle)
// between a "previous" strip at the top and a "next" strip at the bottom. It
// turns mouse, wheel and keyboard input into whole steps and knows nothing of
// dates or times: the concrete columns answer every value question.

#include <QPainterPath>
#include <QWidget>
#include <functional>

#include "kit/core/fluent_element.h"
#include "kit/date_time/picker_column_accessibility_host.h"

class QVariantAnimation;

namespace fluent::date_time::detail {

class PickerWheelColumn : public QWidget, public FluentElement, public PickerColumnAccessibilityHost {
public:
    enum WheelHitPart { None = 0, PreviousButton = 1, NextButton = 2, Row = 3 };

    struct Hit {
        WheelHitPart part = None;
        int offset = 0;  // row offset -3..3, or the strip's step
        bool operator==(const Hit&) const = default;
    };

    static constexpr int kNavStripHeight = 24;
    static constexpr int kRowCount = 7;

    PickerWheelColumn(int preferredWidth, QWidget* parent = nullptr);
    ~PickerWheelColumn() override;

    // Moving the value by delta items reaches a different, allowed value.
    virtual bool canStep(int delta) const = 0;
    // Negative moves toward the top.
    virtual void stepBy(int delta) = 0;
    virtual void acceptSelection() = 0;
    virtual void cancelSelection() = 0;
    // Text of the row at the offset from the selected item (-3..3).
    virtual QString itemText(int offset) const = 0;
    virtual bool isItemSelectable(int offset) const = 0;
    virtual bool isItemEnabled(int offset) const = 0;
    virtual Qt::Alignment textAlignment() const = 0;
    virtual bool isFirstVisibleColumn() const = 0;
    virtual bool isLastVisibleColumn() const = 0;
    virtual int visibleItemCount() const { return -1; }
    virtual bool refreshesOnFocusChange() const { return false; }

    QWidget* columnWidget() override { return this; }
    bool columnCanStep(int delta) const override { return canStep(delta); }
    void columnStepBy(int delta) override { stepBy(delta); }

    int preferredWidth() const { return m_preferredWidth; }
    void setPreferredWidth(int width) { m_preferredWidth = width; }
    int rowHeight() const;
    Hit hitTest(const QPoint& pos) const;
    void setColumnHovered(bool hovered);
    void publishStyleProperties();

    double navButtonOpacity() const { return m_navButtonOpacity; }
    Hit hoverForTesting() const { return {m_hoverPart, m_hoverRowOffset}; }
    QVariantAnimation* opacityAnimationForTesting() const { return m_opacityAnimation; }
    // Wheel events carry no time of their own that tests can set.
    void setWheelClockForTesting(std::function<qint64()> clock) { m_clock = std::move(clock); }

    QSize sizeHint() const override;
    void onThemeChanged() override { update(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // A value set through the accessibility interface, clamped to the column's
    // range; false when the value or the column's range is unknown.
    bool clampedValueTarget(const QVariant& value, int& target, int& current) const;

private:
    void paintStrip(QPainter& painter, const QRect& rect, const QString& glyph, bool enabled, bool hovered) const;

    int m_preferredWidth = 0;
    WheelHitPart m_hoverPart = None;
    int m_hoverRowOffset = 0;
    bool m_columnHovered = false;
    double m_navButtonOpacity = 0.0;
    double m_navButtonTargetOpacity = 0.0;
    QVariantAnimation* m_opacityAnimation = nullptr;
    double m_wheelAccumulator = 0.0;
    int m_wheelDirection = 0;
    qint64 m_lastWheelTime = 0;
    std::function<qint64()> m_clock;
};

// The selected-row band: a rectangle whose chosen outer corners are quadratic curves.
QPainterPath selectedBandPath(const QRectF& rect, double radiusLeft, double radiusRight);

}  // namespace fluent::date_time::detail
