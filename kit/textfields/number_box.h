/*
 * Declares the numeric field together with its properties, change signals and layout state. Public
 * setters funnel value changes into the private applyValue, and typed text reaches the value only
 * through commitText. Each geometry property setter reruns the private layout helpers, which read
 * the spin button size, margin, spacing and gap fields below. The press, hover and focus flags are
 * filled in by event handlers and the event filter and are read when the frame is painted.
 * detail::nearlyEqual decides when a value or property counts as changed.
 */
#pragma once

// The kit's numeric field: a LineEdit holding a double that may be empty (NaN),
// kept inside a range, optionally rounded to a step, shown in a fixed format,
// stepped by keys, the focused wheel and two auto-repeating spin buttons, with
// an optional header line above the field.

#include <QPointer>
#include <QSize>
#include <QString>
#include <limits>

#include "kit/textfields/line_edit.h"

namespace fluent::basicinput {
class RepeatButton;
}

namespace fluent::textfields {

class NumberBox : public LineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double smallChange READ smallChange WRITE setSmallChange NOTIFY smallChangeChanged)
    Q_PROPERTY(double largeChange READ largeChange WRITE setLargeChange NOTIFY largeChangeChanged)
    Q_PROPERTY(QString header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(bool acceptsExpression READ acceptsExpression WRITE setAcceptsExpression NOTIFY acceptsExpressionChanged)
    Q_PROPERTY(SpinButtonPlacementMode spinButtonPlacementMode READ spinButtonPlacementMode WRITE
                   setSpinButtonPlacementMode NOTIFY spinButtonPlacementModeChanged)
    Q_PROPERTY(QSize spinButtonSize READ spinButtonSize WRITE setSpinButtonSize NOTIFY spinButtonSizeChanged)
    Q_PROPERTY(QSize inlineSpinButtonSize READ inlineSpinButtonSize WRITE setInlineSpinButtonSize NOTIFY
                   inlineSpinButtonSizeChanged)
    Q_PROPERTY(int spinButtonRightMargin READ spinButtonRightMargin WRITE setSpinButtonRightMargin NOTIFY
                   spinButtonRightMarginChanged)
    Q_PROPERTY(int compactSpinButtonReservedWidth READ compactSpinButtonReservedWidth WRITE
                   setCompactSpinButtonReservedWidth NOTIFY compactSpinButtonReservedWidthChanged)
    Q_PROPERTY(int spinButtonSpacing READ spinButtonSpacing WRITE setSpinButtonSpacing NOTIFY spinButtonSpacingChanged)
    Q_PROPERTY(int spinButtonTextGap READ spinButtonTextGap WRITE setSpinButtonTextGap NOTIFY spinButtonTextGapChanged)
    Q_PROPERTY(
        int spinButtonIconSize READ spinButtonIconSize WRITE setSpinButtonIconSize NOTIFY spinButtonIconSizeChanged)
    Q_PROPERTY(int displayPrecision READ displayPrecision WRITE setDisplayPrecision NOTIFY displayPrecisionChanged)
    Q_PROPERTY(double formatStep READ formatStep WRITE setFormatStep NOTIFY formatStepChanged)
    Q_PROPERTY(bool wrapEnabled READ wrapEnabled WRITE setWrapEnabled NOTIFY wrapEnabledChanged)
public:
    enum class SpinButtonPlacementMode { Hidden = 0, Compact = 1, Inline = 2 };
    Q_ENUM(SpinButtonPlacementMode)

    explicit NumberBox(QWidget* parent = nullptr);
    ~NumberBox() override;

    // NaN while the box is empty.
    double value() const { return m_value; }
    bool isEmpty() const;
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double smallChange() const { return m_smallChange; }
    double largeChange() const { return m_largeChange; }
    QString header() const { return m_header; }
    bool acceptsExpression() const { return m_acceptsExpression; }
    SpinButtonPlacementMode spinButtonPlacementMode() const { return m_spinButtonPlacementMode; }
    QSize spinButtonSize() const { return m_spinButtonSize; }
    QSize inlineSpinButtonSize() const { return m_inlineSpinButtonSize; }
    int spinButtonRightMargin() const { return m_spinButtonRightMargin; }
    int compactSpinButtonReservedWidth() const { return m_compactSpinButtonReservedWidth; }
    int spinButtonSpacing() const { return m_spinButtonSpacing; }
    int spinButtonTextGap() const { return m_spinButtonTextGap; }
    int spinButtonIconSize() const { return m_spinButtonIconSize; }
    int displayPrecision() const { return m_displayPrecision; }
    double formatStep() const { return m_formatStep; }
    // Stepping past one end of a finite range continues from the other end.
    bool wrapEnabled() const { return m_wrapEnabled; }
    basicinput::RepeatButton* spinUpButton() const { return m_spinUpButton; }
    basicinput::RepeatButton* spinDownButton() const { return m_spinDownButton; }
    // (0, t, width, 32): t is 28 below a header, else 0.
    QRect fieldRect() const;

    // Rounds and clamps like typed input; NaN or an infinity empties the box.
    void setValue(double value);
    // NaN bounds are ignored; a maximum below the minimum becomes the minimum.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // Zero, negative, non-finite and nearly equal steps are ignored.
    void setSmallChange(double change);
    void setLargeChange(double change);
    void setHeader(const QString& header);
    void setAcceptsExpression(bool accepts);
    void setSpinButtonPlacementMode(SpinButtonPlacementMode mode);
    void setSpinButtonSize(const QSize& size);
    void setInlineSpinButtonSize(const QSize& size);
    void setSpinButtonRightMargin(int margin);
    void setCompactSpinButtonReservedWidth(int width);
    void setSpinButtonSpacing(int spacing);
    void setSpinButtonTextGap(int gap);
    void setSpinButtonIconSize(int size);
    // Values below -1 become -1, which selects the 15-significant-digit form.
    void setDisplayPrecision(int precision);
    // A zero, negative or non-finite step turns rounding off by storing 0.
    void setFormatStep(double step);
    void setWrapEnabled(bool enabled);

    // Reads the typed text as the value (empty or unreadable text empties it, the text stays).
    void commitText();
    // Adds `delta` to the value (an empty box starts from 0 or the range end nearest to it);
    // past a range end the value stays there, or with wrapEnabled continues from the other end.
    void stepBy(double delta);
    // Returns an empty string for NaN.
    QString formatValue(double value) const;
    bool wraps() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onThemeChanged() override;

signals:
    // Carries NaN when the box is emptied.
    void valueChanged(double value);
    void minimumChanged(double minimum);
    void maximumChanged(double maximum);
    void smallChangeChanged(double change);
    void largeChangeChanged(double change);
    void headerChanged();
    void acceptsExpressionChanged(bool accepts);
    void spinButtonPlacementModeChanged(SpinButtonPlacementMode mode);
    void spinButtonSizeChanged(QSize size);
    void inlineSpinButtonSizeChanged(QSize size);
    void spinButtonRightMarginChanged(int margin);
    void compactSpinButtonReservedWidthChanged(int width);
    void spinButtonSpacingChanged(int spacing);
    void spinButtonTextGapChanged(int gap);
    void spinButtonIconSizeChanged(int size);
    void displayPrecisionChanged(int precision);
    void formatStepChanged(double step);
    void wrapEnabledChanged(bool enabled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool applyValue(double value, bool updateText);
    void setDisplayText(const QString& text);
    void createSpinButtons();
    void updateSpinButtons();
    void updateTextMargins();
    void layoutSpinButtons();
    void paintHeader(QPainter* painter);
    void paintNumberFrame(QPainter* painter);
    // 28 leaves 8 px below the 20 px header line before the 32 px field.
    int headerOffset() const { return m_header.isEmpty() ? 0 : 28; }

    QString m_header;
    // NaN is the empty state; the box starts empty.
    double m_value = std::numeric_limits<double>::quiet_NaN();
    // The default infinite bounds leave the value unbounded and make wraps() false.
    double m_minimum = -std::numeric_limits<double>::infinity();
    double m_maximum = std::numeric_limits<double>::infinity();
    double m_smallChange = 1.0;
    double m_largeChange = 10.0;
    bool m_acceptsExpression = false;
    SpinButtonPlacementMode m_spinButtonPlacementMode = SpinButtonPlacementMode::Hidden;
    // -1 selects the 15-significant-digit form; 0 or more is the count of fixed decimals.
    int m_displayPrecision = -1;
    // 0 means values are not rounded to a step.
    double m_formatStep = 0.0;
    // Created in the constructor as children of the box and never reset, so the setters use them
    // without a null check.
    basicinput::RepeatButton* m_spinUpButton = nullptr;
    basicinput::RepeatButton* m_spinDownButton = nullptr;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_textPressed = false;
    // Set by eventFilter from the spin buttons' events and merged with the field's own flags when
    // the frame is painted.
    bool m_spinHovered = false;
    bool m_spinPressed = false;
    QSize m_spinButtonSize{24, 14};
    QSize m_inlineSpinButtonSize{24, 20};
    int m_spinButtonRightMargin = 4;
    int m_compactSpinButtonReservedWidth = 14;
    int m_spinButtonSpacing = 2;
    int m_spinButtonTextGap = 2;
    int m_spinButtonIconSize = 10;
    // Wheel delta not yet worth a whole notch; reset on focus out.
    int m_wheelRemainder = 0;
    bool m_wrapEnabled = false;
};

namespace detail {
// Both NaN, exactly equal (also equal infinities), or finite and within 1e-12.
bool nearlyEqual(double a, double b);
}  // namespace detail

}  // namespace fluent::textfields
