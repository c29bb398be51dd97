/*
 * Implements a numeric line edit whose value is a double, with NaN meaning empty. Every value
 * change goes through applyValue, which rounds the value to the format step, clamps it to the
 * range, rewrites the text and sends accessibility events and valueChanged. Typed text only
 * becomes a value in commitText, which runs on editingFinished, on Enter and on focus out. Keys,
 * the wheel and the two spin buttons all call stepBy. The geometry setters rerun updateTextMargins
 * and layoutSpinButtons, and updateSpinButtons sets button visibility and enabling from the mode,
 * the value and the range. After each signal it emits, the code checks through a QPointer that the
 * box still exists and that its state still holds, because slots can delete the box or change it
 * again.
 */
#include "kit/textfields/number_box.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "kit/accessibility/accessible_events.h"
#include "kit/basicinput/repeat_button.h"
#include "kit/core/icon_font.h"
#include "kit/core/painting.h"
#include "kit/textfields/field_frame.h"
#include "kit/textfields/number_box_accessible.h"
#include "kit/textfields/number_expression_parser.h"

namespace fluent::textfields {

namespace a11y = fluent::accessibility::detail;

namespace {

constexpr int kFieldHeight = 32;
constexpr int kHeaderHeight = 20;
constexpr int kMinimumWidth = 124;
constexpr char16_t kChevronUp = 0xE70E;
constexpr char16_t kChevronDown = 0xE70D;

QVariant accessibleValue(double v) {
    // NaN and infinities are reported as no value rather than as a number.
    return std::isfinite(v) ? QVariant(v) : QVariant();
}

}  // namespace

bool detail::nearlyEqual(double a, double b) {
    // Counting two NaNs as equal makes an empty-to-empty change count as none in applyValue.
    if (std::isnan(a) && std::isnan(b)) return true;
    if (a == b) return true;
    // Example: 0.1 + 0.2 and 0.3 differ by about 5.6e-17, so they count as equal.
    return std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= 1e-12;
}

NumberBox::NumberBox(QWidget* parent) : LineEdit(parent) {
    // Installed before any other setup, so the accessible for this box is made by the kit's
    // factory.
    detail::installNumberBoxAccessibleFactory();
    setAttribute(Qt::WA_Hover);
    setFrameVisible(false);
    setFixedHeight(kFieldHeight);
    // The buttons must exist before updateSpinButtons and layoutSpinButtons run, because both
    // dereference them.
    createSpinButtons();
    setTextMargins(0, 0, 0, 0);
    updateTextMargins();
    updateSpinButtons();
    setClearButtonOffset(QPoint(4, 0));
    // Finishing an edit in the base QLineEdit turns the typed text into the value.
    connect(this, &QLineEdit::editingFinished, this, &NumberBox::commitText);
}

NumberBox::~NumberBox() = default;

bool NumberBox::isEmpty() const {
    return std::isnan(m_value);
}

QRect NumberBox::fieldRect() const {
    return QRect(0, headerOffset(), width(), kFieldHeight);
}

void NumberBox::createSpinButtons() {
    auto make = [this](const char* name, char16_t glyph) {
        auto* button = new basicinput::RepeatButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFluentStyle(basicinput::Button::Standard);
        button->setFluentLayout(basicinput::Button::IconOnly);
        button->setFluentSize(basicinput::Button::Small);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(m_spinButtonSize);
        button->setIconGlyph(QString(QChar(glyph)), m_spinButtonIconSize, iconFontFamilyName());
        // The box filters the buttons' events to track their press and hover state, which feeds
        // the frame painting.
        button->installEventFilter(this);
        button->hide();
        return button;
    };
    m_spinUpButton = make("NumberBoxSpinUpButton", kChevronUp);
    m_spinDownButton = make("NumberBoxSpinDownButton", kChevronDown);
    // The chevrons alone say nothing to a screen reader.
    m_spinUpButton->setAccessibleName(tr("Increase"));
    m_spinDownButton->setAccessibleName(tr("Decrease"));
    connect(m_spinUpButton, &QAbstractButton::clicked, this, [this] {
        // Focus moves to the field first, so a later focus out still commits the text.
        setFocus(Qt::MouseFocusReason);
        stepBy(m_smallChange);
    });
    connect(m_spinDownButton, &QAbstractButton::clicked, this, [this] {
        setFocus(Qt::MouseFocusReason);
        stepBy(-m_smallChange);
    });
    layoutSpinButtons();
}

bool NumberBox::applyValue(double x, bool updateText) {
    // Any non-finite input ends up here as NaN, which empties the box.
    double v = std::numeric_limits<double>::quiet_NaN();
    if (std::isfinite(x)) {
        if (m_formatStep > 0 && std::isfinite(m_formatStep)) {
            // A step far below the value's own resolution overflows the quotient; the value then stays as it is.
            const double rounded = std::floor(x / m_formatStep + 0.5 + 1e-12) * m_formatStep;
            if (std::isfinite(rounded)) x = rounded;
        }
        // Clamping comes after rounding, so the range wins: with minimum 1.3 and step 0.25, 1.3
        // rounds to 1.25 and is clamped back to 1.3.
        v = std::min(m_maximum, std::max(m_minimum, x));
    }
    const double old = m_value;
    const bool unchanged = detail::nearlyEqual(old, v);
    m_value = v;

    QPointer<NumberBox> self(this);
    // The text is rewritten even when the value is unchanged, which reformats what the user typed.
    if (updateText) setDisplayText(formatValue(v));
    // stillCurrent fails if a slot destroyed the box or set another value, and the events for the
    // stale value are then dropped.
    auto stillCurrent = [&] { return self && detail::nearlyEqual(self->m_value, v); };
    if (!unchanged && stillCurrent()) {
        updateSpinButtons();
        a11y::notifyValueChanged(this, accessibleValue(v));
        if (!stillCurrent()) return true;
        // Moving between empty and non-empty also flips the accessible invalid state.
        if (std::isnan(old) != std::isnan(v)) {
            QAccessible::State invalid;
            invalid.invalid = true;
            a11y::notifyStateChanged(this, invalid);
        }
        if (stillCurrent()) emit valueChanged(v);
    }
    // Returns whether the stored value changed, not whether the text changed.
    return !unchanged;
}

void NumberBox::setDisplayText(const QString& text) {
    const QString oldText = QLineEdit::text();
    const int oldCursor = cursorPosition();
    const bool hadSelection = hasSelectedText();
    const bool wasBlocked = signalsBlocked();

    // The text is set with signals blocked, then the base signals are emitted by hand below, each
    // only while the box still exists and shows this text.
    blockSignals(true);
    QLineEdit::setText(text);
    blockSignals(wasBlocked);
    // When the caller had already blocked signals, none are emitted at all.
    if (wasBlocked) return;

    QPointer<NumberBox> self(this);
    const QString n = QLineEdit::text();
    const int c = cursorPosition();
    if (n != oldText && validator()) {
        QString copy = n;
        int pos = c;
        // inputRejected is emitted when the validator rejects the new text, which is still kept.
        if (validator()->validate(copy, pos) == QValidator::Invalid) emit inputRejected();
        if (!self || self->QLineEdit::text() != n) return;
    }
    if (n != oldText) {
        emit textChanged(n);
        if (!self || self->QLineEdit::text() != n) return;
    }
    if (hadSelection && !hasSelectedText()) {
        emit selectionChanged();
        if (!self) return;
    }
    // cursorPositionChanged is sent only when the cursor moved and nothing has changed the text or
    // cursor since.
    if (QLineEdit::text() == n && cursorPosition() == c && c != oldCursor) emit cursorPositionChanged(oldCursor, c);
}

QString NumberBox::formatValue(double v) const {
    if (std::isnan(v)) return QString();
    // Precision -1 gives up to 15 significant digits, e.g. 0.1 shows as "0.1" and 1e20 as "1e+20".
    if (m_displayPrecision < 0) return QString::number(v, 'g', 15);
    // C locale keeps '.' as the decimal point whatever the system locale is; precision 2 turns
    // 3.14159 into "3.14".
    return QLocale::c().toString(v, 'f', m_displayPrecision);
}

void NumberBox::commitText() {
    const QString s = text().trimmed();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (s.isEmpty()) {
        // Empty text empties the value and leaves the text as typed.
        applyValue(nan, false);
        return;
    }
    // The shown text of the held value is not read back: 15 digits do not round-trip every
    // double, and the largest ones would read back as infinite and empty the box.
    if (!std::isnan(m_value) && s == formatValue(m_value)) {
        applyValue(m_value, true);
        return;
    }
    if (!m_acceptsExpression) {
        bool ok = false;
        // Plain mode reads only C-locale numbers and refuses non-finite results such as "inf".
        const double r = QLocale::c().toDouble(s, &ok);
        if (ok && std::isfinite(r))
            applyValue(r, true);
        else
            applyValue(nan, false);
        return;
    }
    // Expression mode takes whatever evaluateNumberExpression yields, and no result empties the
    // value.
    if (const auto r = evaluateNumberExpression(s))
        applyValue(*r, true);
    else
        applyValue(nan, false);
}

void NumberBox::stepBy(double delta) {
    if (!isEnabled() || isReadOnly()) return;
    double base = m_value;
    if (std::isnan(base)) {
        // An empty box starts from 0 when the range holds 0, otherwise from the end nearest to 0:
        // range [5, 10] starts at 5 and [-10, -5] at -5.
        if (m_minimum <= 0 && 0 <= m_maximum)
            base = 0;
        else if (m_minimum > 0)
            base = m_minimum;
        else
            base = m_maximum;
    }
    double next = base + delta;
    // Stepping past the largest double keeps the value rather than emptying the box.
    if (!std::isfinite(next)) return;
    // Wrapping jumps to the opposite end instead of carrying the excess: in range 0 to 10, value 9
    // stepped by 2 becomes 0. Without wrapping, applyValue clamps 11 to 10.
    if (wraps()) {
        if (next > m_maximum && !detail::nearlyEqual(next, m_maximum))
            next = m_minimum;
        else if (next < m_minimum && !detail::nearlyEqual(next, m_minimum))
            next = m_maximum;
    }
    applyValue(next, true);
}

bool NumberBox::wraps() const {
    // Wrapping needs a finite range of positive width, so the default unbounded range never wraps.
    return m_wrapEnabled && std::isfinite(m_minimum) && std::isfinite(m_maximum) && m_maximum > m_minimum;
}

void NumberBox::setWrapEnabled(bool enabled) {
    if (enabled == m_wrapEnabled) return;
    m_wrapEnabled = enabled;
    updateSpinButtons();
    emit wrapEnabledChanged(enabled);
}

void NumberBox::setValue(double value) {
    applyValue(value, true);
}

void NumberBox::setRange(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return;
    const double oldMin = m_minimum;
    const double oldMax = m_maximum;
    m_minimum = a;
    // A maximum below the minimum is raised to it: setRange(5, 2) gives [5, 5].
    m_maximum = std::max(a, b);
    const double newMin = m_minimum;
    const double newMax = m_maximum;
    QPointer<NumberBox> self(this);
    bool changed = false;
    // Reapplying the value clamps it into the new bounds; an empty box stays empty.
    if (!std::isnan(m_value)) changed = applyValue(m_value, true);
    // boundsKept fails if a slot destroyed the box or set another range, and the later signals are
    // then dropped.
    auto boundsKept = [&] { return self && self->m_minimum == newMin && self->m_maximum == newMax; };
    if (!boundsKept()) return;
    const bool minChanged = oldMin != newMin;
    const bool maxChanged = oldMax != newMax;
    if (!minChanged && !maxChanged && !changed) return;
    updateSpinButtons();
    // applyValue sends the accessible value event only when the value moves, so it is sent here
    // when only the bounds changed.
    if (!changed) a11y::notifyValueChanged(this, accessibleValue(m_value));
    if (!boundsKept()) return;
    if (minChanged) emit minimumChanged(m_minimum);
    if (!boundsKept()) return;
    if (maxChanged) emit maximumChanged(m_maximum);
}

void NumberBox::setMinimum(double minimum) {
    if (std::isnan(minimum) || detail::nearlyEqual(minimum, m_minimum)) return;
    // A minimum above the current maximum also moves the maximum up to it through setRange.
    setRange(minimum, m_maximum);
}

void NumberBox::setMaximum(double maximum) {
    if (std::isnan(maximum) || detail::nearlyEqual(maximum, m_maximum)) return;
    setRange(m_minimum, maximum);
}

void NumberBox::setSmallChange(double change) {
    if (!(change > 0) || !std::isfinite(change) || detail::nearlyEqual(change, m_smallChange)) return;
    m_smallChange = change;
    QPointer<NumberBox> self(this);
    // Besides smallChangeChanged, the new step sends an accessible value event.
    a11y::notifyValueChanged(this, accessibleValue(m_value));
    if (self && self->m_smallChange == change) emit smallChangeChanged(change);
}

void NumberBox::setLargeChange(double change) {
    if (!(change > 0) || !std::isfinite(change) || detail::nearlyEqual(change, m_largeChange)) return;
    m_largeChange = change;
    emit largeChangeChanged(change);
}

void NumberBox::setHeader(const QString& header) {
    if (header == m_header) return;
    m_header = header;
    // With a header the widget is 28 + 32 = 60 px tall; the text margin pushes the text below the
    // header.
    setFixedHeight(headerOffset() + kFieldHeight);
    setTextMargins(0, headerOffset(), 0, 0);
    layoutSpinButtons();
    updateGeometry();
    update();
    QPointer<NumberBox> self(this);
    a11y::notifyAccessibleEvent(this, QAccessible::NameChanged);
    if (self) emit headerChanged();
}

void NumberBox::setAcceptsExpression(bool accepts) {
    if (accepts == m_acceptsExpression) return;
    m_acceptsExpression = accepts;
    emit acceptsExpressionChanged(accepts);
}

void NumberBox::setSpinButtonPlacementMode(SpinButtonPlacementMode mode) {
    if (mode == m_spinButtonPlacementMode) return;
    m_spinButtonPlacementMode = mode;
    updateSpinButtons();
    updateTextMargins();
    layoutSpinButtons();
    update();
    emit spinButtonPlacementModeChanged(mode);
}

void NumberBox::setSpinButtonSize(const QSize& size) {
    if (size.width() < 1 || size.height() < 1 || size == m_spinButtonSize) return;
    m_spinButtonSize = size;
    updateTextMargins();
    layoutSpinButtons();
    update();
    emit spinButtonSizeChanged(size);
}

void NumberBox::setInlineSpinButtonSize(const QSize& size) {
    if (size.width() < 1 || size.height() < 1 || size == m_inlineSpinButtonSize) return;
    m_inlineSpinButtonSize = size;
    updateTextMargins();
    layoutSpinButtons();
    update();
    emit inlineSpinButtonSizeChanged(size);
}

void NumberBox::setSpinButtonRightMargin(int margin) {
    margin = std::max(0, margin);
    if (margin == m_spinButtonRightMargin) return;
    m_spinButtonRightMargin = margin;
    updateTextMargins();
    layoutSpinButtons();
    update();
    emit spinButtonRightMarginChanged(margin);
}

void NumberBox::setSpinButtonSpacing(int spacing) {
    spacing = std::max(0, spacing);
    if (spacing == m_spinButtonSpacing) return;
    m_spinButtonSpacing = spacing;
    updateTextMargins();
    layoutSpinButtons();
    update();
    emit spinButtonSpacingChanged(spacing);
}

void NumberBox::setSpinButtonTextGap(int gap) {
    gap = std::max(0, gap);
    if (gap == m_spinButtonTextGap) return;
    m_spinButtonTextGap = gap;
    updateTextMargins();
    update();
    emit spinButtonTextGapChanged(gap);
}

void NumberBox::setCompactSpinButtonReservedWidth(int width) {
    width = std::max(0, width);
    if (width == m_compactSpinButtonReservedWidth) return;
    m_compactSpinButtonReservedWidth = width;
    updateTextMargins();
    update();
    emit compactSpinButtonReservedWidthChanged(width);
}

void NumberBox::setSpinButtonIconSize(int size) {
    if (size < 1 || size == m_spinButtonIconSize) return;
    m_spinButtonIconSize = size;
    m_spinUpButton->setIconGlyph(QString(QChar(kChevronUp)), size, iconFontFamilyName());
    m_spinDownButton->setIconGlyph(QString(QChar(kChevronDown)), size, iconFontFamilyName());
    update();
    emit spinButtonIconSizeChanged(size);
}

void NumberBox::setDisplayPrecision(int precision) {
    precision = std::max(-1, precision);
    if (precision == m_displayPrecision) return;
    m_displayPrecision = precision;
    QPointer<NumberBox> self(this);
    if (!std::isnan(m_value)) setDisplayText(formatValue(m_value));
    if (self && self->m_displayPrecision == precision) emit displayPrecisionChanged(precision);
}

void NumberBox::setFormatStep(double step) {
    if (!(step > 0) || !std::isfinite(step)) step = 0;
    if (detail::nearlyEqual(step, m_formatStep)) return;
    m_formatStep = step;
    QPointer<NumberBox> self(this);
    if (!std::isnan(m_value)) applyValue(m_value, true);
    if (self && self->m_formatStep == step) emit formatStepChanged(step);
}

void NumberBox::updateSpinButtons() {
    const bool shown = m_spinButtonPlacementMode != SpinButtonPlacementMode::Hidden;
    // The clear button is offered only while the spin buttons are hidden.
    setClearButtonEnabled(!shown);
    const bool active = shown && isEnabled() && !isReadOnly();
    const bool hasValue = !std::isnan(m_value);
    const bool wrapping = wraps();
    // At a range end the button toward it is disabled, unless the range wraps; an empty box keeps
    // both buttons enabled.
    const bool atMinimum = !wrapping && hasValue && (m_value <= m_minimum || detail::nearlyEqual(m_value, m_minimum));
    const bool atMaximum = !wrapping && hasValue && (m_value >= m_maximum || detail::nearlyEqual(m_value, m_maximum));
    m_spinUpButton->setVisible(shown);
    m_spinDownButton->setVisible(shown);
    m_spinUpButton->setEnabled(active && !atMaximum);
    m_spinDownButton->setEnabled(active && !atMinimum);
    layoutSpinButtons();
}

void NumberBox::updateTextMargins() {
    int right = 8;
    switch (m_spinButtonPlacementMode) {
        case SpinButtonPlacementMode::Hidden:
            break;
        case SpinButtonPlacementMode::Compact:
            // Defaults give 24 + 2 + 4 + 8 = 38 px for Compact and, below, 2 × 24 + 2 + 2 + 4 + 8
            // = 64 px for Inline, against 8 px when hidden.
            right = m_spinButtonSize.width() + m_spinButtonTextGap + m_spinButtonRightMargin + 8;
            break;
        case SpinButtonPlacementMode::Inline:
            right = 2 * m_inlineSpinButtonSize.width() + m_spinButtonSpacing + m_spinButtonTextGap +
                    m_spinButtonRightMargin + 8;
            break;
    }
    setContentMargins(QMargins(8, 4, right, 4));
}

void NumberBox::layoutSpinButtons() {
    if (!m_spinUpButton || !m_spinDownButton) return;
    const QRect f = fieldRect();
    if (m_spinButtonPlacementMode == SpinButtonPlacementMode::Inline) {
        const QSize s = m_inlineSpinButtonSize;
        m_spinUpButton->setFixedSize(s);
        m_spinDownButton->setFixedSize(s);
        // Example, width 200 without header: f.right() is 199, so x is 199 − 4 − 48 − 2 + 1 = 146
        // and y is (32 − 20) / 2 = 6; down sits at 146, up at 172.
        const int x = f.right() - m_spinButtonRightMargin - 2 * s.width() - m_spinButtonSpacing + 1;
        const int d = (kFieldHeight - s.height()) / 2;
        const int y = d >= 1 ? f.top() + d : f.top();
        m_spinDownButton->move(x, y);
        m_spinUpButton->move(x + s.width() + m_spinButtonSpacing, y);
    } else {
        const QSize s = m_spinButtonSize;
        m_spinUpButton->setFixedSize(s);
        m_spinDownButton->setFixedSize(s);
        // Compact stacks up over down: at width 200, x is 199 − 4 − 24 + 1 = 172, with up at y 2
        // and down at y 16.
        const int x = f.right() - m_spinButtonRightMargin - s.width() + 1;
        const int d = (kFieldHeight - 2 * s.height()) / 2;
        // When the buttons fill the field height or more, they are aligned to its top instead of
        // centred.
        const int y = d >= 1 ? f.top() + d : f.top();
        m_spinUpButton->move(x, y);
        m_spinDownButton->move(x, y + s.height());
    }
    // Below a header the clear button is shifted down by 14 px.
    setClearButtonOffset(QPoint(4, m_header.isEmpty() ? 0 : 14));
}

QSize NumberBox::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    s.setHeight(headerOffset() + kFieldHeight);
    s.setWidth(std::max(s.width(), kMinimumWidth));
    return s;
}

QSize NumberBox::minimumSizeHint() const {
    QSize s = sizeHint();
    s.setWidth(std::max(s.width(), kMinimumWidth));
    return s;
}

bool NumberBox::eventFilter(QObject* watched, QEvent* event) {
    if (event && (watched == m_spinUpButton || watched == m_spinDownButton)) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                m_spinPressed = true;
                update();
                break;
            case QEvent::MouseButtonRelease:
                m_spinPressed = false;
                setFocus(Qt::MouseFocusReason);
                update();
                break;
            case QEvent::Enter:
                m_spinHovered = true;
                update();
                break;
            case QEvent::Leave:
                // Hover is recomputed rather than cleared, so leaving one button while the pointer
                // is over the other keeps the hovered look.
                m_spinHovered = m_spinUpButton->testAttribute(Qt::WA_UnderMouse) ||
                                m_spinDownButton->testAttribute(Qt::WA_UnderMouse);
                update();
                break;
            default:
                break;
        }
    }
    // The events are only observed; the buttons still receive them.
    return LineEdit::eventFilter(watched, event);
}

void NumberBox::onThemeChanged() {
    refreshStyle();
    if (m_spinUpButton) m_spinUpButton->onThemeChanged();
    if (m_spinDownButton) m_spinDownButton->onThemeChanged();
    update();
}

void NumberBox::mousePressEvent(QMouseEvent* event) {
    if (event && event->button() == Qt::LeftButton && isEnabled() && !isReadOnly()) {
        m_textPressed = fieldRect().contains(event->position().toPoint());
        update();
    }
    QLineEdit::mousePressEvent(event);
}

void NumberBox::mouseReleaseEvent(QMouseEvent* event) {
    if (m_textPressed) {
        m_textPressed = false;
        update();
    }
    QLineEdit::mouseReleaseEvent(event);
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
    if (event) {
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter is not passed to QLineEdit, so it commits here directly rather than
                // through the base editingFinished.
                commitText();
                event->accept();
                return;
            case Qt::Key_Up:
                stepBy(m_smallChange);
                event->accept();
                return;
            case Qt::Key_Down:
                stepBy(-m_smallChange);
                event->accept();
                return;
            case Qt::Key_PageUp:
                stepBy(m_largeChange);
                event->accept();
                return;
            case Qt::Key_PageDown:
                stepBy(-m_largeChange);
                event->accept();
                return;
            default:
                break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::wheelEvent(QWheelEvent* event) {
    // Only a focused box takes the wheel, so scrolling a page past it never changes the value.
    if (!event || !hasFocus() || !isEnabled() || isReadOnly()) {
        QLineEdit::wheelEvent(event);
        return;
    }
    m_wheelRemainder += event->angleDelta().y();
    // Partial wheel deltas add up across events: three 40-unit touchpad deltas make one 120-unit
    // notch; −130 gives −1 notch and keeps −10.
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0) stepBy(notches * m_smallChange);
    event->accept();
}

void NumberBox::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    LineEdit::focusInEvent(event);
    update();
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    QPointer<NumberBox> self(this);
    // The text is committed before the base handling, and nothing more runs if a slot destroyed
    // the box during the commit.
    commitText();
    if (!self) return;
    m_focused = false;
    // A partial wheel notch does not carry over to the next focus.
    m_wheelRemainder = 0;
    LineEdit::focusOutEvent(event);
    if (self) update();
}

void NumberBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    LineEdit::enterEvent(event);
    update();
}

void NumberBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    LineEdit::leaveEvent(event);
    update();
}

void NumberBox::paintEvent(QPaintEvent* event) {
    {
        // The painter is closed before LineEdit::paintEvent, which paints on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_header.isEmpty()) paintHeader(&painter);
        paintNumberFrame(&painter);
    }
    LineEdit::paintEvent(event);
}

void NumberBox::resizeEvent(QResizeEvent* event) {
    LineEdit::resizeEvent(event);
    layoutSpinButtons();
}

void NumberBox::changeEvent(QEvent* event) {
    LineEdit::changeEvent(event);
    if (event && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)) {
        updateSpinButtons();
        updateTextMargins();
        update();
        QAccessible::State changes;
        // All three flags are reported as possibly changed, because EnabledChange and
        // ReadOnlyChange both affect whether the box can be edited.
        changes.disabled = true;
        changes.readOnly = true;
        changes.editable = true;
        a11y::notifyStateChanged(this, changes);
    }
}

void NumberBox::paintHeader(QPainter* painter) {
    detail::paintFieldHeader(painter, m_header, typographyFont(typography(Typography::FontRole::Body)),
                             isEnabled() ? themeColors().textPrimary : themeColors().textDisabled, width(),
                             kHeaderHeight);
}

void NumberBox::paintNumberFrame(QPainter* painter) {
    detail::FieldFrameState state;
    state.disabled = !isEnabled();
    state.readOnly = isReadOnly();
    state.focused = m_focused;
    // The frame shows pressed and hovered for the text area and for the spin buttons alike.
    state.pressed = m_textPressed || m_spinPressed;
    state.hovered = m_hovered || m_spinHovered;
    detail::paintFieldFrame(painter, fieldRect(), radiusTokens().control,
                            detail::fieldFrameStyle(themeColors(), isDarkTheme(), state));
}

}  // namespace fluent::textfields
